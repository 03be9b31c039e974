// Where the hotbar (the user's bar of pinned tool buttons) and its "Hotbar
// tools" window go over the document view, how their frames look, when the
// window closes and what is remembered between frames. The buttons and the
// window's contents are drawn by the menus behind a callback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::canvas {

enum class HotbarDock : std::uint8_t { Top, Left, Right, Bottom };
enum class HotbarEdge : std::uint8_t { Top, Left, Right, Bottom };

// "top", "left", "right" or "bottom"; anything else: floating.
std::optional<HotbarDock> parse_hotbar_dock(std::string_view text);

// The hotbar's settings as placement reads them.
struct HotbarSettings {
  std::optional<HotbarDock> dock;
  std::array<float, 2> position{0, 0};  // fractions of the slack, 0..1
  bool vertical = false;
  float button_size = 32;
  bool full_side = false;
  bool placed = false;
};

// A dock fixes position and direction: top (0.5, 0) and bottom (0.5, 1) in
// a row, left (0, 0.5) and right (1, 0.5) in a column.
void apply_hotbar_dock(HotbarSettings& settings);

inline constexpr std::array<float, 2> kFirstHotbarSize{46, 220};

struct HotbarPlacement {
  SurfaceRect allowed;
  std::array<float, 2> size{0, 0};
  std::array<float, 2> slack{0, 0};
  std::array<float, 2> corner{0, 0};  // top-left
  HotbarEdge edge = HotbarEdge::Top;
};

// `remembered_size` is the size drawn last frame (none before the first);
// `leftmost_page` the left edge of the leftmost visible page.
HotbarPlacement place_hotbar(const SurfaceRect& view, const HotbarSettings& settings,
                             std::optional<std::array<float, 2>> remembered_size,
                             std::optional<float> leftmost_page);

// The tools window: its width and top-left corner for a screen rectangle
// and the hotbar's drawn rectangle; a corner the user moved it to is kept
// while the window stays open.
struct ToolsWindowPlacement {
  float width = 0;
  std::array<float, 2> corner{0, 0};
};
ToolsWindowPlacement place_tools_window(const SurfaceRect& screen, const SurfaceRect& hotbar,
                                        std::optional<HotbarDock> dock,
                                        std::optional<std::array<float, 2>> moved_to);

// Whether the open window closes this frame.
struct ToolsWindowClose {
  bool was_open = false;        // at the start of the frame
  bool toggled_now = false;     // by the hotbar in this frame
  bool drawn = false;
  bool clicked_elsewhere = false;
  bool pointer_pressed = false;                  // any button, this frame
  std::optional<std::array<float, 2>> pointer;   // where
  SurfaceRect window;
  bool escape = false;
  bool contents_closed = false;
};
bool tools_window_closes(const ToolsWindowClose& c);

// The hotbar's frame: docked on a full side, flat in the second palette
// colour with a 1-point line along its inner edge; otherwise a rounded,
// outlined and shadowed card.
struct HotbarColours {
  toolkit::Color32 second, fifth, sixth, seventh;
  bool dark = false;
};
void paint_hotbar_frame(toolkit::Painter& painter, const SurfaceRect& rect,
                        const HotbarSettings& settings, const HotbarColours& colours);

}  // namespace pdfdrell::ui::canvas
