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
#include "engine/ui/toolkit/context.h"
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

// The "Hotbar tools" window's state (not persisted).
struct HotbarToolsWindow {
  bool open = false;
  bool placed = false;  // the user moved it
  std::array<float, 2> corner{0, 0};
};

// One frame of the hotbar over a document view.
struct HotbarFrame {
  SurfaceRect view;
  SurfaceRect screen;
  bool second_pane = false;
  // Read mode, full screen or a hidden interface: nothing is drawn.
  bool suppressed = false;
  std::optional<float> leftmost_page;
  HotbarColours colours;
};

// Draws the hotbar's buttons inside its area. It may change the settings,
// open or close the tools window (setting `toggled`) and name a command to
// run.
struct HotbarContentsIo {
  HotbarSettings& settings;
  const HotbarPlacement& placement;
  bool& window_open;
  bool toggled = false;
  std::optional<std::string> run{};
};
using HotbarContents = std::function<void(HotbarContentsIo&)>;
// Draws the tools window's contents: its width; it may ask to close the
// window or report that the user moved it.
struct ToolsWindowIo {
  float width = 0;
  HotbarSettings& settings;
  bool close = false;
  bool moved = false;
  std::array<float, 2> moved_to{0, 0};
};
using ToolsWindowContents = std::function<void(ToolsWindowIo&)>;

// The hotbar and its window for one frame; the command a button asked to
// run, for the caller to run after the settings are stored back.
std::optional<std::string> show_hotbar(toolkit::Context& context, const HotbarFrame& frame,
                                       HotbarSettings& settings, HotbarToolsWindow& window,
                                       const HotbarContents& contents,
                                       const ToolsWindowContents& window_contents);

}  // namespace pdfdrell::ui::canvas
