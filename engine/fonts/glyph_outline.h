// Glyph outlines in em, with curves flattened into straight segments: what
// Type 3 glyph procedures are drawn from and what line layout measures.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts {

struct OutlinePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

struct GlyphBox {
  double x_min = 0;
  double y_min = 0;
  double x_max = 0;
  double y_max = 0;
  friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// Closed contours (the closing segment back to the first point is implied),
// the advance and the box of the points; a glyph without contours has the box
// (0, 0) to (advance, 0).
struct GlyphOutline {
  std::vector<std::vector<OutlinePoint>> contours;
  double advance = 0;
  GlyphBox box;
};

// The outline of a glyph of a TrueType or OpenType program in em (units
// divided by unitsPerEm, 0 read as 1). Nothing when the program has no usable
// maxp table, the glyph is not below its glyph count, the advance is not a
// finite number from 0 to 8 em, or the outline is unreasonably large.
std::optional<GlyphOutline> glyph_outline_by_id(ByteSpan program, std::uint32_t glyph);

// The outline of the glyph the program's character map gives the character
// (under a symbol map also U+F000 plus the character); nothing when unmapped
// or when the advance exceeds 2 em.
std::optional<GlyphOutline> char_glyph_outline(ByteSpan program, char32_t c);

}  // namespace pdfdrell::fonts
