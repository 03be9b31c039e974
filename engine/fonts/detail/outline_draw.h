// Outlines drawn through HarfBuzz into flattened contours in em.
#pragma once

#include <hb.h>

#include <cstdint>
#include <optional>

#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts::detail {

// The glyph's outline; `units_per_em` is the program's own (0 read as 1).
// Applies the maxp and advance checks of glyph_outline_by_id; `glyph_count`
// is the maxp glyph count.
std::optional<GlyphOutline> draw_glyph_outline(hb_font_t* font, std::uint32_t glyph,
                                               std::uint32_t glyph_count,
                                               std::uint16_t units_per_em);

// The maxp glyph count, or nothing without a usable maxp table.
std::optional<std::uint32_t> maxp_glyph_count(ByteSpan program);

}  // namespace pdfdrell::fonts::detail
