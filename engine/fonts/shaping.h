// Shaping of one row of text with a given font program: bidirectional
// reordering, then the font's substitution and positioning per direction run.
// Fonts that are only subsets of a face (as PDF files usually embed them) are
// refused when they lack what the text needs, with a message asking for the
// full font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::fonts {

struct ShapedGlyph {
  // The characters of the glyph's cluster, on its first glyph only; empty on
  // the cluster's other glyphs and when the cluster does not fall on
  // character boundaries.
  std::string text;
  double x = 0;  // em from the start of the row: pen position plus x offset
  double y = 0;  // em above the baseline
  std::uint32_t glyph_id = 0;
};

struct ShapedRow {
  std::vector<ShapedGlyph> glyphs;  // visual order, left to right
  double advance = 0;               // em, the sum of all glyph advances
};

// Rows are at most this many bytes and shape to fewer than kMaxShapedGlyphs.
inline constexpr std::size_t kMaxShapedRowBytes = 0x40000;
inline constexpr std::size_t kMaxShapedGlyphs = 65535;

// Shapes one row of UTF-8 text without line breaks. `full_face` vouches that
// the font is complete and only turns off the Thai mark-positioning check.
// Fails with a message for the user. Pure: the font is parsed on every call.
Expected<ShapedRow, std::string> shape_text(ByteSpan font_program, std::string_view text,
                                            bool full_face);

// Whether the font's GPOS positions Thai marks: the 'thai' script (else
// 'DFLT', 'dflt', 'latn'), its 'dflt' or default language system, and one of
// its features tagged 'mark' or 'mkmk'.
bool has_thai_mark_positioning(ByteSpan font_program);

}  // namespace pdfdrell::fonts
