// What a replacement-text span drew with paths and images: an oriented
// rectangle along the direction of its first drawing, inside the page and the
// current clip. A span that drew no glyph places its replacement text there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pdfdrell::render {

// x0, y0, x1, y1 in page-text coordinates, 64-bit.
using BoxD = std::array<double, 4>;

struct DrawnExtent {
  bool started = false;
  double ux = 1, uy = 0;  // direction fixed by the first drawing
  double along_min = 0, along_max = 0;
  double across_min = 0, across_max = 0;
  std::uint8_t quadrant = 0;  // 0 +x, 1 +y (down), 2 -x, 3 -y

  // Flags of the open span that drawings set.
  struct SpanFlags {
    bool suppressed_drawing_seen = false;
    bool drawing_outside_page = false;
  };

  // Adds one drawn object's box, (a, b) being its transform's x axis.
  void add_drawing(const BoxD& box, double a, double b, bool suppressed, const BoxD& page_box,
                   const std::optional<BoxD>& clip, SpanFlags& flags);
};

}  // namespace pdfdrell::render
