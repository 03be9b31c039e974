// The row of small icon buttons in the canvas context menu: turn the view,
// print, and the Select, Hand and Marquee Zoom tools. A click leaves its code
// in the presenter's outcome; the document view acts on it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ui/canvas/row_widgets.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

enum QuickAction : std::uint8_t {
  kQuickRotateViewCounterclockwise = 0,
  kQuickPrint = 2,
  kQuickSelectTool = 3,
  kQuickHandTool = 4,
  kQuickMarqueeZoom = 5,
};

// `printing_allowed` comes from the document's effective permissions.
void draw_quick_tool_row(RowWidgets& ui, std::optional<std::uint8_t>& quick_action, bool printing_allowed);

// The document view's side: the view is turned on the tab and printing is
// left as the tab's pending "print.dialog" command. The tool buttons are the
// application's (its tool choice); their code is answered back, else nothing.
std::optional<std::uint8_t> carry_out_quick_action(panes::DocTab& tab, std::uint8_t code);

}  // namespace pdfdrell::ui::canvas
