// Glyph names as the Adobe Glyph List reads them, the standard Macintosh
// glyph order of TrueType 'post' tables, and a table's custom names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts {

// The text of a glyph name: the part before the first period, its
// underscore-separated components each a name of the Latin glyph table,
// "uniXXXX..." (capital hexadecimal, groups of four) or "uXXXX" to
// "uXXXXXX"; nothing when any component is none of these.
std::optional<std::string> glyph_name_to_text(std::string_view name);
// The same, only when the text is exactly one character.
std::optional<char32_t> glyph_name_to_char(std::string_view name);

inline constexpr std::size_t kStandardMacGlyphCount = 258;
// The name of glyph `index` in the standard Macintosh order (".notdef" to
// "dcroat"); empty past 257.
std::string_view standard_mac_glyph_name(std::size_t index);

// The custom names of a version 2.0 'post' table, in order, counted from 258
// by glyph name index; reading stops at the first name that does not fit or
// is not UTF-8. Other versions give none.
std::vector<std::string> post_glyph_names(ByteSpan post);

}  // namespace pdfdrell::fonts
