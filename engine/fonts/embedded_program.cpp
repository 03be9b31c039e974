#include "engine/fonts/embedded_program.h"

#include <algorithm>
#include <limits>

#include "engine/base/utf8.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/detail/cmap_subtables.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/truetype_lookups.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::size_t kMaxMapCharacters = 65536;
constexpr std::size_t kMaxOwnMappings = 65537;
// Characters a Type0 font's ranges can name are collected up to this many
// codes, whatever the ranges claim.
constexpr std::size_t kMaxRangeCodes = 1 << 20;

void put16(ByteVector& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(ByteVector& out, std::size_t at, std::uint32_t v) {
  put16(out, at, v >> 16);
  put16(out, at + 2, v & 0xFFFF);
}
void append32(ByteVector& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
std::uint32_t checksum(ByteSpan bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) word = (word << 8) | (i + j < bytes.size() ? bytes[i + j] : 0);
    sum += word;
  }
  return sum;
}

std::optional<char32_t> single_char(const std::string& text) {
  auto c = decode_utf8_at(text, 0);
  if (!c || c->length != text.size()) return std::nullopt;
  return c->code_point;
}

bool valid_sfnt_header(ByteSpan program) {
  auto version = detail::read_u32(program, 0);
  return program.size() >= 12 && version &&
         (*version == 0x00010000 || *version == table_tag("OTTO") || *version == table_tag("true"));
}

bool best_subtable_maps(const SfntFont& font, char32_t c) {
  auto charmap = font.charmap();
  if (!charmap) return false;
  if (charmap->glyph_of(c) != 0) return true;
  return charmap->is_symbol() && c < 256 && charmap->glyph_of(0xF000 + c) != 0;
}

std::optional<ByteVector> repaired_with(ByteVector program, const CharGlyphMap& map) {
  if (!add_unicode_cmap_table(program, map) || !valid_sfnt_header(program)) return std::nullopt;
  auto parsed = SfntFont::parse(program);
  if (!parsed || !charmap_has_glyph(*parsed)) return std::nullopt;
  return program;
}

// Steps 3 to 7 for one candidate program; nothing skips it.
std::optional<ByteVector> program_for_editing(FontStreamContext& context,
                                              const cos::Dictionary& font, ByteVector program) {
  auto parsed = SfntFont::parse(program);
  if (!parsed || parsed->units_per_em() == 0) return std::nullopt;
  const bool mapped = charmap_has_glyph(*parsed);
  const bool type0 = font.find_name(cos::names::Subtype) == "Type0";
  std::string_view base_font = font.find_name(cos::names::BaseFont).value_or("");
  if (auto plus = base_font.rfind('+'); plus != std::string_view::npos) {
    base_font.remove_prefix(plus + 1);
  }
  const bool sarabun = type0 && base_font.starts_with("THSarabunPSK");
  if (mapped && !sarabun) return program;
  if (type0 && font.find_name(cos::names::Encoding) != "Identity-H") {
    return mapped ? std::optional<ByteVector>(std::move(program)) : std::nullopt;
  }

  PdfFont loaded = load_pdf_font(context, font);
  if (loaded.budget_exhausted) return std::nullopt;
  CharGlyphMap map;
  if (type0) {
    const std::uint64_t refused_before = context.budget.refused();
    auto cid_map = cid_font_char_glyph_map(context, font, program, loaded);
    if (!cid_map) {
      if (context.budget.refused() > refused_before) return std::nullopt;
    } else {
      map = std::move(*cid_map);
    }
    if (sarabun) {
      bool all_mapped = std::all_of(map.begin(), map.end(), [&](const auto& entry) {
        return best_subtable_maps(*parsed, entry.first);
      });
      if (all_mapped) return program;
      std::map<char32_t, std::uint32_t> own;
      charmap_glyphs_into(*parsed, own, kMaxOwnMappings);
      for (auto [c, glyph] : own) map[c] = static_cast<std::uint16_t>(glyph);
      if (auto repaired = repaired_with(program, map)) return repaired;
      return program;
    }
  } else {
    if (mapped) return program;
    std::vector<detail::CmapRecord> records;
    if (auto cmap = parsed->table(table_tag("cmap"))) records = detail::cmap_records(*cmap);
    for (std::uint32_t code = 0; code < 256; ++code) {
      auto text = loaded.code_text_map.text_of(code);
      auto c = text ? single_char(*text) : std::nullopt;
      if (!c) continue;
      std::uint32_t glyph = 0;
      for (const detail::CmapRecord& r : records) {
        if ((glyph = detail::cmap_subtable_glyph(r.subtable, code)) != 0) break;
      }
      if (glyph == 0) {
        for (const detail::CmapRecord& r : records) {
          if ((glyph = detail::cmap_subtable_glyph(r.subtable, code + 0xF000)) != 0) break;
        }
      }
      if (glyph != 0 && glyph <= 0xFFFF) map.try_emplace(*c, static_cast<std::uint16_t>(glyph));
    }
  }
  if (map.empty()) return std::nullopt;
  return repaired_with(std::move(program), map);
}

}  // namespace

std::optional<CharGlyphMap> cid_font_char_glyph_map(FontStreamContext& context,
                                                    const cos::Dictionary& font,
                                                    ByteSpan program, const PdfFont& loaded) {
  const cos::Document& document = context.document;
  std::optional<cos::Dictionary> descendant;
  if (const cos::Object* d = font.find(cos::names::DescendantFonts)) {
    cos::SharedObject fonts = cos::resolve_reference(document, *d);
    if (const cos::Array* a = fonts->as_array(); a && !a->empty()) {
      descendant = cos::resolve_dictionary(document, a->front());
    }
  }
  ByteVector cid_to_gid;
  bool identity = true;
  if (descendant) {
    if (const cos::Object* m = descendant->find(cos::names::CIDToGIDMap)) {
      cos::SharedObject value = cos::resolve_reference(document, *m);
      if (const cos::Stream* s = value->as_stream()) {
        auto bytes = decode_font_stream(context, *s, kFontProgramPerFilter);
        if (!bytes) return std::nullopt;
        cid_to_gid = std::move(*bytes);
        identity = false;
      }
    }
  }
  std::uint32_t glyph_count = 0xFFFF;
  if (auto parsed = SfntFont::parse(program)) {
    if (auto maxp = parsed->table(table_tag("maxp"))) {
      glyph_count = detail::read_u16(*maxp, 4).value_or(0xFFFF);
    }
  }
  auto glyph_of_code = [&](std::uint32_t code) -> std::uint32_t {
    auto cid = loaded.cid_of(code);
    if (!cid) return 0;
    std::uint32_t gid = *cid;
    if (!identity) {
      auto g = detail::read_u16(cid_to_gid, std::size_t{*cid} * 2);
      if (!g) return 0;
      gid = *g;
    }
    return gid < glyph_count ? gid : 0;
  };

  // The lowest code of each character decides, as when encoding.
  std::map<char32_t, std::pair<std::uint32_t, std::uint16_t>> best;
  auto consider = [&](std::uint32_t code, const std::string& text) {
    auto c = single_char(text);
    if (!c) return;
    std::uint32_t glyph = glyph_of_code(code);
    if (glyph == 0) return;
    auto [it, added] = best.try_emplace(*c, code, static_cast<std::uint16_t>(glyph));
    if (!added && code < it->second.first) it->second = {code, static_cast<std::uint16_t>(glyph)};
  };
  const CodeTextMap& texts = loaded.code_text_map;
  for (const auto& [code, entry] : texts.singles) {
    if (texts.text_of(code) == entry.second) consider(code, entry.second);
  }
  std::size_t walked = 0;
  for (const ToUnicodeRange& range : texts.ranges) {
    if (range.last < range.first) continue;
    for (std::uint64_t code = range.first; code <= range.last && walked < kMaxRangeCodes;
         ++code, ++walked) {
      auto text = texts.text_of(static_cast<std::uint32_t>(code));
      if (text) consider(static_cast<std::uint32_t>(code), *text);
    }
  }
  CharGlyphMap map;
  for (const auto& [c, entry] : best) map.emplace(c, entry.second);
  return map;
}

bool add_unicode_cmap_table(ByteVector& program, const CharGlyphMap& map) {
  if (map.size() > kMaxMapCharacters || program.size() < 6) return false;
  const std::uint32_t count = *detail::read_u16(program, 4);
  if (count == 0 || count > 256) return false;
  if (program.size() < 12 + std::size_t{count} * 16) return false;

  std::optional<std::size_t> head_offset;
  std::optional<std::size_t> cmap_record;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t record = 12 + std::size_t{i} * 16;
    std::uint32_t tag = *detail::read_u32(program, record);
    if (tag == table_tag("head")) head_offset = *detail::read_u32(program, record + 8);
    if (tag == table_tag("cmap")) cmap_record = record;
  }

  std::uint32_t table_count = count;
  if (!cmap_record) {
    if (count > 255) return false;
    const std::size_t directory_end = 12 + std::size_t{count} * 16;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::size_t record = 12 + std::size_t{i} * 16;
      std::uint64_t offset = *detail::read_u32(program, record + 8);
      std::uint64_t length = *detail::read_u32(program, record + 12);
      if (offset < directory_end || offset + length > program.size()) return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      std::size_t record = 12 + std::size_t{i} * 16;
      std::uint64_t moved = std::uint64_t{*detail::read_u32(program, record + 8)} + 16;
      if (moved > 0xFFFFFFFFu) return false;
      put32(program, record + 8, static_cast<std::uint32_t>(moved));
    }
    if (head_offset) *head_offset += 16;
    program.insert(program.begin() + static_cast<std::ptrdiff_t>(directory_end), 16, 0);
    put32(program, directory_end, table_tag("cmap"));
    cmap_record = directory_end;
    table_count = count + 1;
    std::uint32_t power = 1, log = 0;
    while (power * 2 <= table_count) power *= 2, ++log;
    put16(program, 4, table_count);
    put16(program, 6, 16 * power);
    put16(program, 8, log);
    put16(program, 10, 16 * table_count - 16 * power);
  }

  while (program.size() % 4 != 0) program.push_back(0);
  const std::size_t table_offset = program.size();
  const auto n = static_cast<std::uint32_t>(map.size());
  ByteVector table;
  table.reserve(28 + 12 * std::size_t{n});
  append32(table, 0x00000001);  // version 0, one subtable
  append32(table, 0x0003000A);  // platform 3, encoding 10
  append32(table, 12);
  append32(table, 0x000C0000);  // format 12, reserved
  append32(table, 16 + 12 * n);
  append32(table, 0);
  append32(table, n);
  for (auto [c, glyph] : map) {
    append32(table, c);
    append32(table, c);
    append32(table, glyph);
  }
  if (std::uint64_t{table_offset} + table.size() >= 0x100000000ull) return false;
  program.insert(program.end(), table.begin(), table.end());
  put32(program, *cmap_record + 4, checksum(table));
  put32(program, *cmap_record + 8, static_cast<std::uint32_t>(table_offset));
  put32(program, *cmap_record + 12, static_cast<std::uint32_t>(table.size()));

  // Records sorted by tag, as readers that search the directory expect.
  std::vector<std::array<std::uint8_t, 16>> records(table_count);
  for (std::uint32_t i = 0; i < table_count; ++i) {
    std::copy_n(program.begin() + 12 + std::size_t{i} * 16, 16, records[i].begin());
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) {
                     return std::lexicographical_compare(a.begin(), a.begin() + 4, b.begin(),
                                                         b.begin() + 4);
                   });
  for (std::uint32_t i = 0; i < table_count; ++i) {
    std::copy(records[i].begin(), records[i].end(), program.begin() + 12 + std::size_t{i} * 16);
  }

  if (head_offset && *head_offset + 12 <= program.size()) {
    put32(program, *head_offset + 8, 0);
    put32(program, *head_offset + 8, 0xB1B0AFBAu - checksum(program));
  }
  return true;
}

std::optional<ByteVector> load_embedded_font_program(const cos::Document& document,
                                                     const cos::Dictionary& font,
                                                     cos::DecodeBudget& budget) {
  std::optional<cos::Dictionary> descendant;
  if (const cos::Object* d = font.find(cos::names::DescendantFonts)) {
    cos::SharedObject fonts = cos::resolve_reference(document, *d);
    if (const cos::Array* a = fonts->as_array(); a && !a->empty()) {
      descendant = cos::resolve_dictionary(document, a->front());
    }
  }
  const cos::Dictionary& holder = descendant ? *descendant : font;
  const cos::Object* d = holder.find(cos::names::FontDescriptor);
  if (!d) return std::nullopt;
  auto descriptor = cos::resolve_dictionary(document, *d);
  if (!descriptor) return std::nullopt;
  FontStreamContext context{document, budget};
  for (std::string_view key : {"FontFile2", "FontFile3"}) {
    const cos::Object* file = descriptor->find(key);
    if (!file) continue;
    cos::SharedObject value = cos::resolve_reference(document, *file);
    const cos::Stream* stream = value->as_stream();
    if (!stream) continue;
    auto bytes = decode_font_stream(context, *stream, kFontProgramPerFilter);
    if (!bytes) continue;
    if (auto program = program_for_editing(context, font, std::move(*bytes))) return program;
  }
  return std::nullopt;
}

std::optional<ByteVector> load_embedded_font_program_unlimited(const cos::Document& document,
                                                               const cos::Dictionary& font) {
  cos::DecodeBudget budget = cos::DecodeBudget::create(cos::kUnboundedDecode, 0);
  return load_embedded_font_program(document, font, budget);
}

bool FontCoverageCache::covers(std::uint64_t font_key, ByteSpan program, char32_t c) {
  auto key = std::pair{font_key, c};
  if (auto it = answers_.find(key); it != answers_.end()) return it->second;
  bool answer = false;
  if (valid_sfnt_header(program)) {
    if (auto parsed = SfntFont::parse(program)) {
      auto cmap = parsed->table(table_tag("cmap"));
      if (cmap && cmap->size() >= 4) answer = best_subtable_maps(*parsed, c);
    }
  }
  answers_.emplace(key, answer);
  return answer;
}

}  // namespace pdfdrell::fonts
