// Questions the PDF font readers and writers ask of TrueType and OpenType
// programs that go beyond plain table parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

// Programs whose version tag was written with its bytes reversed (00 00 00 01
// instead of 00 01 00 00, likewise for 2 and 3) get a repaired copy; any other
// program gives nothing and the caller keeps its bytes.
std::optional<ByteVector> repair_sfnt_version(ByteSpan program);

// True when the font's character map maps some character to a glyph other
// than 0; false without a usable character map.
bool charmap_has_glyph(const SfntFont& font);

// True when every character has a glyph; under a symbol map a character up to
// U+00FF also counts when U+F000 plus its code has one. Without a character
// map only the empty set is covered.
bool charmap_covers_all(const SfntFont& font, std::span<const char32_t> characters);

// Walks the font's character map and, for each of its first `limit` entries
// whose glyph is not 0, sets `glyphs[character]` to that glyph.
void charmap_glyphs_into(const SfntFont& font, std::map<char32_t, std::uint32_t>& glyphs,
                         std::size_t limit);

// ASCII letters, digits, "-" and "_" of the text, in order; the rest dropped.
std::string postscript_safe_name(std::string_view text);

// The CIDs below 0x10000 whose glyph has outline data (its 'loca' entry is
// below the next one). `cid_to_gid` holds big-endian 16-bit glyph numbers for
// consecutive CIDs from `first_cid`; `loca` is the table in its short (16-bit,
// halved offsets) or long (32-bit) form.
std::vector<std::uint32_t> cids_with_outlines(ByteSpan cid_to_gid, ByteSpan loca,
                                              bool long_loca, std::uint32_t first_cid = 0);

}  // namespace pdfdrell::fonts
