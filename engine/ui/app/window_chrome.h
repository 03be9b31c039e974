// The window's own chrome when it runs without the system frame: invisible
// resize handles along the border, and the content of the About dialog.
#pragma once

#include <vector>

#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::app {

struct ResizeRegion {
  toolkit::ResizeEdge edge = toolkit::ResizeEdge::North;
  toolkit::PaintRect rect;
};

// The twelve handles of a drawing area: a 5-point band along each edge and
// an L-shaped zone 16 points long at each corner; a region whose end would
// lie before its start is left empty.
std::vector<ResizeRegion> resize_regions(toolkit::PaintRect area);

toolkit::PointerShape resize_cursor(toolkit::ResizeEdge edge);

// What the pointer does to the handles in a pass: the cursor to show and the
// resize to begin.
struct ResizeInput {
  std::optional<std::array<float, 2>> pointer;
  bool pressed = false;  // the primary button went down this pass
};
struct ResizeAction {
  std::optional<toolkit::PointerShape> cursor;
  std::optional<toolkit::ResizeEdge> begin;
};
ResizeAction resize_action(toolkit::PaintRect area, const ResizeInput& input);

// Called each frame while the UI draws its own title bar: no handles on a
// maximised or full-screen window.
void draw_resize_edges(toolkit::Context& context);

// The About dialog's content: the product name, its version.
void about_box(toolkit::Context& context, toolkit::PaintRect area);

}  // namespace pdfdrell::ui::app
