#include "engine/fonts/truetype_lookups.h"

#include "engine/fonts/detail/big_endian.h"

namespace pdfdrell::fonts {

std::optional<ByteVector> repair_sfnt_version(ByteSpan program) {
  if (program.size() <= 3 || program[0] != 0 || program[1] != 0 || program[2] != 0 ||
      program[3] < 1 || program[3] > 3) {
    return std::nullopt;
  }
  ByteVector repaired(program.begin(), program.end());
  repaired[1] = program[3];
  repaired[3] = 0;
  return repaired;
}

bool charmap_has_glyph(const SfntFont& font) {
  auto charmap = font.charmap();
  if (!charmap) return false;
  // walk() answers false exactly when the visitor stopped at a glyph.
  return !charmap->walk([](CharmapEntry entry) { return entry.glyph == 0; });
}

bool charmap_covers_all(const SfntFont& font, std::span<const char32_t> characters) {
  auto charmap = font.charmap();
  if (!charmap) return characters.empty();
  for (char32_t c : characters) {
    if (charmap->glyph_of(c) != 0) continue;
    if (charmap->is_symbol() && c <= 0xFF && charmap->glyph_of(0xF000 + c) != 0) continue;
    return false;
  }
  return true;
}

void charmap_glyphs_into(const SfntFont& font, std::map<char32_t, std::uint32_t>& glyphs,
                         std::size_t limit) {
  auto charmap = font.charmap();
  if (!charmap || limit == 0) return;
  std::size_t seen = 0;
  charmap->walk([&](CharmapEntry entry) {
    if (entry.glyph != 0) glyphs[entry.character] = entry.glyph;
    return ++seen < limit;
  });
}

std::string postscript_safe_name(std::string_view text) {
  std::string safe;
  for (char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_';
    if (keep) safe.push_back(c);
  }
  return safe;
}

std::vector<std::uint32_t> cids_with_outlines(ByteSpan cid_to_gid, ByteSpan loca,
                                              bool long_loca, std::uint32_t first_cid) {
  auto loca_entry = [&](std::size_t glyph) -> std::optional<std::uint32_t> {
    if (long_loca) return detail::read_u32(loca, glyph * 4);
    auto half = detail::read_u16(loca, glyph * 2);
    if (!half) return std::nullopt;
    return std::uint32_t{*half} * 2;
  };
  std::vector<std::uint32_t> cids;
  for (std::size_t i = 0; i + 1 < cid_to_gid.size(); i += 2) {
    std::uint64_t cid = std::uint64_t{first_cid} + i / 2;
    if (cid >= 0x10000) break;
    std::size_t glyph = *detail::read_u16(cid_to_gid, i);
    auto begin = loca_entry(glyph);
    auto end = loca_entry(glyph + 1);
    if (begin && end && *begin < *end) cids.push_back(static_cast<std::uint32_t>(cid));
  }
  return cids;
}

}  // namespace pdfdrell::fonts
