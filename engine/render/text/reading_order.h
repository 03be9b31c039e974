// Reading order of one group of glyphs: which glyphs a person reads in which
// order, the text line of each and where word spaces fall. Works on the glyph
// texts and upright boxes only (x along the text, y downward).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/text/page_text.h"

namespace pdfdrell::render {

struct ReadingOrder {
  std::vector<std::uint64_t> order;       // input indices; duplicates left out
  std::vector<std::uint32_t> lines;       // one per entry of order, from 0
  std::vector<std::uint8_t> space_before; // one per entry of order
};

// Pure and re-entrant; an empty input gives empty lists.
ReadingOrder compute_reading_order(std::span<const PageGlyph> glyphs);

// The direction of a glyph's text: 0 left-to-right (a letter outside the
// right-to-left scripts), 1 right-to-left or number, 2 neutral.
int text_direction_class(std::string_view text) noexcept;

}  // namespace pdfdrell::render
