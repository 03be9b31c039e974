// Glyphs laid out by hand for the text tests: no interpreter, only texts and
// boxes in page-text coordinates (y down).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/text/page_text.h"
#include "engine/render/text/reading_order.h"

namespace pdfdrell::render::testing {

// One glyph with an upright box; quad and direction follow the box.
PageGlyph glyph(std::string_view text, float x0, float y0, float x1, float y1);

// The characters of `text`, one glyph each, from (x, top) to the right, each
// `advance` wide and `height` high. A space advances without a glyph unless
// `space_glyphs`.
std::vector<PageGlyph> lay(std::string_view text, float x, float top, float height = 10,
                           float advance = 5, bool space_glyphs = false);

// The same, right to left from the right edge `x` (content order is the
// string's order, boxes go leftwards).
std::vector<PageGlyph> lay_rtl(std::string_view text, float x, float top, float height = 10,
                               float advance = 5);

void append(std::vector<PageGlyph>& to, const std::vector<PageGlyph>& more);

// The glyphs in reading order as a page-text record.
PageText read_order(const std::vector<PageGlyph>& glyphs);
// Its plain text: spaces where flagged, "\n" between lines.
std::string read_text(const std::vector<PageGlyph>& glyphs);

// A page record from lines of glyph texts: each line one text line, each
// entry one glyph; an entry " " is no glyph but a space flag on the next one.
// Glyphs are 5 wide and 10 high, lines 14 apart (or `line_gap`).
PageText page_from(const std::vector<std::vector<std::string>>& lines, float line_gap = 14);
// The characters of `s`, one entry each (spaces included).
std::vector<std::string> chars(std::string_view s);

}  // namespace pdfdrell::render::testing
