#include "engine/fonts/legacy_thai.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::uint32_t kShiftedFirst = 342;
constexpr std::uint32_t kShiftedLast = 368;

bool in_shifted_block(std::uint32_t glyph) {
  return glyph >= kShiftedFirst && glyph <= kShiftedLast;
}

// The code the legacy layout gives a Thai character, if any.
std::optional<std::uint32_t> legacy_code_of(char32_t c) {
  if (c >= 0x0E01 && c <= 0x0E3A) return c - 0xD2B;
  if (c >= 0x0E3F && c <= 0x0E5B) return c - 0xD2F;
  return std::nullopt;
}

// Characters with alternative forms (lowered, shifted left) in the 342..368 block.
bool has_shifted_forms(char32_t c) {
  return c == 0x0E0D || c == 0x0E10 || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) ||
         (c >= 0x0E47 && c <= 0x0E4E);
}

}  // namespace

bool has_legacy_thai_glyphs(const Charmap& charmap) {
  if (charmap.format() != 4 && charmap.format() != 12) return false;
  bool found = false;
  charmap.walk([&](CharmapEntry entry) {
    found = entry.glyph != 0 && entry.character >= 0x0E01 && entry.character <= 0x0E5B &&
            in_shifted_block(entry.glyph);
    return !found;
  });
  return found;
}

bool is_mai_tho(std::string_view text) { return text == "\u0E49"; }

std::vector<LegacyThaiCode> legacy_thai_codes(std::uint16_t first, std::uint16_t last) {
  std::vector<LegacyThaiCode> codes;
  for (std::uint32_t code = first; code <= last; ++code) {
    char32_t c = code <= 271 ? 0x0D2B + code : 0x0D2F + code;
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    codes.push_back({static_cast<std::uint16_t>(code), c});
  }
  return codes;
}

std::optional<CharmapEntry> first_non_legacy_thai_mapping(std::span<const CharmapEntry> entries) {
  for (const CharmapEntry& entry : entries) {
    auto code = legacy_code_of(entry.character);
    bool fits = (code && entry.glyph == *code) ||
                (in_shifted_block(entry.glyph) && has_shifted_forms(entry.character));
    if (!fits) return entry;
  }
  return std::nullopt;
}

}  // namespace pdfdrell::fonts
