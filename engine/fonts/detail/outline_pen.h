// The receiver of a font's drawing calls while outlines are built: points
// scaled to em, sheared for synthetic italics and moved along a pen position,
// curves cut into eight straight pieces each, and a hard limit on the points.
#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts::detail {

class OutlinePen {
 public:
  std::vector<std::vector<OutlinePoint>> contours;
  std::vector<OutlinePoint> current;
  double scale = 1;
  double slant = 0;
  double x_offset = 0;
  std::size_t point_count = 0;
  std::size_t point_limit = kGlyphPointLimit;
  bool overflow = false;
  // Drawing calls received: none means the glyph has no outline.
  std::size_t calls = 0;

  void move_to(double x, double y);
  void line_to(double x, double y);
  void quadratic_to(double cx, double cy, double x, double y);
  void cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // Keeps the current contour when it has three points or more.
  void close();

 private:
  OutlinePoint transform(double x, double y) const;
  void add(OutlinePoint p);
  void flush_pending();
  OutlinePoint start_point() const;

  // HarfBuzz closes every contour with a line back to its start; the font
  // itself never drew it. Such a line is held back until something follows.
  std::optional<OutlinePoint> pending_;
  std::optional<OutlinePoint> contour_start_;  // untransformed, as drawn
};

// Draws the glyph unhinted in font units into the pen. The font's scale
// must be its face's own units per em.
void draw_glyph(hb_font_t* font, std::uint32_t glyph, OutlinePen& pen);

}  // namespace pdfdrell::fonts::detail
