// The in-place editors of text on a page: a line or block of existing page
// text, a Duze & Dido text being placed and an added text box. Their
// geometry and colour rules are here; the page input draws them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine/edit_op.h"
#include "engine/ui/canvas/page_input.h"

namespace pdfdrell::ui::canvas {

// ---- existing page text ----

// Pixels per point of the block: its screen width over its page width
// (at least 0.01), never under 0.01.
float line_editor_scale(float screen_width, float page_width);
// The editor's text size: scale × size within 1..300; for a block of runs
// also at most scale × the smallest run size × 0.5 (itself within 1..300).
float line_editor_font_pixels(float scale, double size, std::span<const double> run_sizes);
// Each component within 0..1, × 255, rounded.
toolkit::Color32 editor_text_colour(const std::array<double, 3>& colour);
// The contrast ratio of two colours by relative luminance.
double contrast_ratio(toolkit::Color32 a, toolkit::Color32 b);
// White behind text that reads on white at least as well as on the dark
// grey (38, 38, 38); else that grey.
toolkit::Color32 editor_backdrop(toolkit::Color32 text);
// The editor's width: the block's width while unchanged, for text with a
// line break or a block that may not grow; else the measured text (at least
// 0.4 × the text size), up to the room left on the page but never narrower
// than the block.
float line_editor_width(bool unchanged_or_fixed, float block_width, float measured, float font_pixels,
                        float room_to_page_edge);

// ---- Duze & Dido text ----

// The text size on screen: font size × scale, at least 8 pixels.
float fill_text_font_pixels(double font_size, float scale);
// The box width: the larger of text width + 9 and scale × size × 4.8,
// within 60..600 pixels.
float fill_text_box_width(float text_width, float scale, double font_size);
// Where the text's top-left lies on the screen.
std::optional<std::array<float, 2>> fill_text_position(const PlacedPage& placed,
                                                       std::span<const render::PageInfo> pages,
                                                       engine::OpPoint point);

// The outline of a Duze & Dido text's ellipse or circle border on the
// screen: its centre and half-axes. `box` is the text box's screen
// rectangle, `stroke` the stroke width in pixels; a circle is measured in
// points from the text's width in the standard font and scaled.
struct BorderOutline {
  std::array<float, 2> centre{0, 0};
  float radius_x = 0, radius_y = 0;
};
BorderOutline fill_text_border(BorderShape shape, const SurfaceRect& box, float stroke, float scale,
                               double text_width_points, double font_size, double border_width);

// ---- added text boxes ----

// The box's new right edge: the left edge plus the room to the page's
// right edge (at least 1 point) or the larger of the needed and the
// current width, whichever is smaller. The needed width is the larger of
// the text's width and the item's minimum, plus 2 points.
double added_text_right_edge(double left, double page_right, double text_width, double min_width,
                             double current_width);
// 0 left, 0.5 centred, 1 right when every line has the same alignment (3 or
// a missing value: the box's); else 0.
float alignment_anchor(std::uint8_t box_alignment, std::span<const std::uint8_t> line_alignments,
                       std::size_t line_count);

}  // namespace pdfdrell::ui::canvas
