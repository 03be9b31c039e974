// The rectangle of a typed text box on a page: a new box whose top-left
// corner, as the page is shown, lies at a point, and an existing box grown
// to hold its text. Both measure with the standard Helvetica metrics and
// honour the page's rotation, so that "right" and "down" are as the person
// sees the page.
#pragma once

#include <string_view>

#include "engine/engine/edit_op.h"
#include "engine/render/geometry.h"

namespace pdfdrell::ui::canvas {

// Boxes are never wider than this, in points.
inline constexpr double kMaxTextBoxWidth = 300;

// A box sized to `text` at `size` points with its displayed top-left corner
// at (x, y) in PDF points. `min_width` is at most kMaxTextBoxWidth.
engine::OpRect text_box_at_point(double x, double y, std::string_view text, double size,
                                 int rotation, double min_width);

// The box with its displayed top-left corner `corner`, its width kept and
// its height grown (never shrunk) to hold the text, lifted to stay on the
// page when it grows past the bottom edge.
engine::OpRect grow_text_box_to_fit(const render::PageInfo& page, engine::OpPoint corner,
                                    double width, double height, std::string_view text,
                                    double size, double border_width);

// The box "at" a point: spanned by the point, point + width along the
// displayed right and point + height along the displayed down direction.
engine::OpRect box_at(engine::OpPoint corner, double width, double height, int rotation);

}  // namespace pdfdrell::ui::canvas
