// Rows of Thai text redrawn in a document's own embedded Thai font (usually
// a subset): shaped word by word with the document's program, checked for the
// contextual forms the row needs, and turned back into the two-byte codes
// under which the document's font shows each glyph.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/fonts/shaping.h"

namespace pdfdrell::fonts {

struct ThaiSourceFont {
  ByteSpan program;
  // Glyph id to the code that shows it in the document's font; absent when
  // the caller could not derive the codes.
  std::optional<std::map<std::uint32_t, std::uint16_t>> glyph_codes;
  double space_width = 0;  // em
  // The font positions Thai marks through its own tables; older fonts keep
  // shifted forms at U+F700 to U+F71A instead.
  bool opentype_thai = false;
};

struct ThaiSourceRow {
  std::vector<ShapedGlyph> glyphs;  // x from the row's start; spaces as glyph 0
  double advance = 0;               // em
  std::vector<std::string> codes;   // two bytes a glyph, empty for a space
};

// Fails with a message for the user; nothing of the row is kept then.
Expected<ThaiSourceRow, std::string> shape_thai_source_row(const ThaiSourceFont& font,
                                                           std::string_view row);

}  // namespace pdfdrell::fonts
