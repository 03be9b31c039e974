// The base encodings of simple fonts as Unicode values, 0 where a code has
// no character, and the Macintosh Roman character set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pdfdrell::fonts {

using EncodingTable = std::array<char32_t, 256>;

const EncodingTable& standard_encoding();
// WinAnsiEncoding as a base encoding: 0xA0 reads as U+0020, 0xAD as U+002D.
const EncodingTable& win_ansi_encoding();
// Mac OS Roman, 0xCA (no-break space) read as U+0020.
const EncodingTable& mac_roman_encoding();

// The table of an /Encoding name; nothing for MacExpertEncoding and names
// without a table.
const EncodingTable* base_encoding_by_name(std::string_view name);

}  // namespace pdfdrell::fonts
