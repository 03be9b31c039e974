// Thai source fonts of the legacy layout, whose Thai forms sit at fixed glyph
// numbers: the Thai text editor recognises them with these tests and writes
// their codes with this character sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

// True when the map sends a character from U+0E01 to U+0E5B to a glyph
// numbered 342 to 368. A map of a format other than 4 or 12 gives false.
bool has_legacy_thai_glyphs(const Charmap& charmap);

// True when the text is exactly U+0E49 THAI CHARACTER MAI THO.
bool is_mai_tho(std::string_view text);

struct LegacyThaiCode {
  std::uint16_t code;
  char32_t character;
  friend bool operator==(const LegacyThaiCode&, const LegacyThaiCode&) = default;
};

// Each code of [first, last] with its character: U+0D2B plus the code up to
// code 271 (214 is U+0E01, 271 is U+0E3A) and U+0D2F plus the code from 272 on
// (272 is U+0E3F), so the unassigned U+0E3B to U+0E3E get no code. Codes whose
// character would be a surrogate are left out.
std::vector<LegacyThaiCode> legacy_thai_codes(std::uint16_t first, std::uint16_t last);

// The first entry that does not fit the legacy layout: its glyph is neither
// the legacy code of its character nor, for the characters whose shifted forms
// the layout keeps at 342 to 368, a glyph in that block.
std::optional<CharmapEntry> first_non_legacy_thai_mapping(std::span<const CharmapEntry> entries);

}  // namespace pdfdrell::fonts
