// The bar of actions beside a text selection on the pages: when it shows,
// where, which buttons are enabled, and what each button does to the tab.
// The buttons themselves are drawn with the toolkit's widgets by the
// document view; everything decided here is testable without a window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/canvas/text_selection.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr std::uint8_t kActionHighlight = 2;
inline constexpr std::uint8_t kActionUnderline = 3;
inline constexpr std::uint8_t kActionStrikethrough = 4;
inline constexpr std::uint8_t kActionAddComment = 20;
inline constexpr std::uint8_t kActionReplaceText = 22;
inline constexpr std::uint8_t kActionCopy = 23;

inline constexpr std::string_view kSelectionBarId = "text-selection-actions";
inline constexpr float kSelectionBarDefaultWidth = 520;

struct SelectionBarButton {
  std::string_view label;  // English source text
  std::uint8_t code = 0;
  bool enabled = false;
};

// Left to right. `may_comment`: the document permits comments and they are
// not all hidden.
std::array<SelectionBarButton, 6> selection_bar_buttons(bool may_comment, bool may_copy);

// The pointer as the bar's drag gate reads it.
struct BarPointer {
  bool any_down = false;
  bool any_released = false;
  bool any_pressed = false;
  bool could_still_click = true;  // moved little and held briefly
  bool release_is_click = false;
};
bool decidedly_dragging(const BarPointer& pointer);

// Where the bar goes this frame: the screen rectangle of the selection's
// last line, or none when a gate fails (wrong tool, blocked canvas,
// dragging, no selection, the selection already copied, its page text or
// placement unknown, nothing selected, or the line off the canvas). Clears
// `handled_selection` when there is no selection.
std::optional<SurfaceRect> selection_bar_line(panes::DocTab& tab, std::uint8_t tool, bool blocked,
                                              const BarPointer& pointer, const SurfaceRect& canvas);

// The bar's top-left corner for the line rectangle; `width` is the bar's
// width remembered from an earlier frame.
std::array<float, 2> selection_bar_position(const SurfaceRect& line, const SurfaceRect& canvas,
                                            std::optional<float> width);

// The comment composer's anchor: the top-right corner of the last
// quadrilateral in PDF space, (0, 0) without quadrilaterals.
std::array<double, 2> composer_anchor(std::span<const std::array<double, 8>> quads);

// What the buttons need of the comment tools.
class SelectionActionHost {
 public:
  virtual ~SelectionActionHost() = default;
  // Stores the text markup comment (kind 2, 3 or 4) in the tab's pending edit.
  virtual void add_text_markup(panes::DocTab& tab, std::uint8_t kind, const SelectionQuads& quads) = 0;
  // Opens the comment composer on selected text (replace: the replacement
  // text kind, with the quadrilaterals kept as the text to replace).
  virtual void open_composer(panes::DocTab& tab, bool replace, const SelectionQuads& quads,
                             std::array<double, 2> anchor) = 0;
};

// Carries out a clicked button. Copy keeps the selection (and hides the bar
// until it changes) and asks for "edit.copy" through `copy_requested`; the
// others take the selection's quadrilaterals and clear the selection, or do
// nothing without them.
void apply_selection_action(panes::DocTab& tab, std::uint8_t code, std::span<const render::PageInfo> pages,
                            SelectionActionHost& host, bool& copy_requested);

}  // namespace pdfdrell::ui::canvas
