#include "engine/fonts/pdf/embedded_glyph_maps.h"

#include <array>
#include <string>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/fonts/detail/big_endian.h"
#include "engine/base/utf8.h"
#include "engine/fonts/glyph_outline.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::uint64_t kCidToGidPerFilter = 131072;
constexpr std::uint64_t kProgramLimit = 16777216;
constexpr std::uint32_t kFirstPresentationGlyph = 342;
constexpr std::uint32_t kLastPresentationGlyph = 368;
constexpr char32_t kFirstPresentationForm = 0xF700;

// The base character of each Thai presentation form U+F700 + k of the face.
constexpr std::array<char32_t, 27> kPresentationBases = {
    0x0E10, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B,
    0x0E4C, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E0D, 0x0E31, 0x0E4D,
    0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E38, 0x0E39, 0x0E3A};

using CodePairs = std::array<std::pair<std::uint32_t, char32_t>, 17>;
struct Fingerprint {
  CodePairs pairs;
  std::uint16_t range_unit;
};
// ToUnicode maps of the damaged THSarabunPSK embeddings met in the field.
constexpr std::array<Fingerprint, 3> kSarabunFingerprints = {{
    {{{{0xD9, 0x0E04}, {0xE2, 0x0E0D}, {0xFA, 0x0E25}, {0x100, 0x0E2B}, {0x102, 0x0E2D},
       {0x164, 0x0E4C}, {0x166, 0x0E31}, {0x168, 0x0E47}, {0xD6, 0x000F}, {0xF0, 0x0029},
       {0xF8, 0x0023}, {0x105, 0x003E}, {0x107, 0x0040}, {0x109, 0x003E}, {0x111, 0x004E},
       {0x160, 0x004E}, {0x161, 0x004F}}},
     0x0032},
    {{{{0xD9, 0x0E04}, {0x100, 0x0E2B}, {0x102, 0x0E2D}, {0x129, 0x0E58}, {0x15B, 0x0E48},
       {0x164, 0x0E4C}, {0x166, 0x0E31}, {0x168, 0x0E47}, {0xD6, 0x000F}, {0xE2, 0x000F},
       {0xF0, 0x0027}, {0xF8, 0x002F}, {0xFA, 0x0031}, {0x109, 0x0042}, {0x111, 0x004E},
       {0x160, 0x004E}, {0x161, 0x004F}}},
     0x0032},
    {{{{0xD9, 0x0E04}, {0xE2, 0x0E0D}, {0xE8, 0x0E13}, {0xEA, 0x0E15}, {0xEC, 0x0E17},
       {0xF3, 0x0E1E}, {0xFA, 0x0E25}, {0x100, 0x0E2B}, {0x102, 0x0E2D}, {0x164, 0x0E4C},
       {0xD6, 0x000F}, {0xF0, 0x0021}, {0xF8, 0x0031}, {0x107, 0x0040}, {0x111, 0x004E},
       {0x160, 0x004E}, {0x161, 0x004F}}},
     0x0030},
}};

constexpr std::array<std::string_view, 4> kSarabunNames = {
    "THSarabunPSK", "THSarabunPSK-Bold", "THSarabunPSK-Italic", "THSarabunPSK-BoldItalic"};

bool is_thai_mark(char32_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The loca table read in its declared form.
class Loca {
 public:
  static std::optional<Loca> open(const SfntFont& font) {
    auto head = font.table(table_tag("head"));
    auto loca = font.table(table_tag("loca"));
    if (!head || head->size() < 54 || !loca) return std::nullopt;
    bool long_form = detail::read_u16(*head, 50) == 1;
    std::size_t entry = long_form ? 4 : 2;
    if (loca->size() % entry != 0) return std::nullopt;
    return Loca(*loca, long_form);
  }
  std::size_t entries() const { return table_.size() / (long_ ? 4 : 2); }
  // Glyph numbers below this are mapped; the last glyph never is.
  std::uint32_t glyph_limit() const {
    return entries() < 2 ? 0 : static_cast<std::uint32_t>(entries() - 2);
  }
  bool has_outline(std::uint32_t glyph) const {
    if (std::size_t{glyph} + 1 >= entries()) return false;
    return offset(glyph) < offset(glyph + 1);
  }

 private:
  Loca(ByteSpan table, bool long_form) : table_(table), long_(long_form) {}
  std::uint64_t offset(std::uint32_t i) const {
    if (long_) return detail::read_u32(table_, std::size_t{i} * 4).value_or(0);
    return std::uint64_t{detail::read_u16(table_, std::size_t{i} * 2).value_or(0)} * 2;
  }
  ByteSpan table_;
  bool long_;
};

// The single character of a text, when it is exactly one.
std::optional<char32_t> single_char(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  auto decoded = decode_utf8_at(*text, 0);
  if (!decoded || decoded->length != text->size()) return std::nullopt;
  return decoded->code_point;
}

std::optional<cos::Dictionary> first_descendant(const cos::Document& document,
                                                const cos::Dictionary& font) {
  const cos::Object* descendants = font.find(cos::names::DescendantFonts);
  if (!descendants) return std::nullopt;
  cos::SharedObject array = cos::resolve_reference(document, *descendants);
  if (!array->as_array() || array->as_array()->empty()) return std::nullopt;
  return cos::resolve_dictionary(document, array->as_array()->front());
}

bool resolves_to_name(const cos::Document& document, const cos::Object* value,
                      std::string_view name) {
  return value && cos::resolve_reference(document, *value)->is_name(name);
}

// The text of a name with bad UTF-8 replaced, after its last "+".
std::string base_name(std::string_view name) {
  std::string text;
  for_each_code_point_bytewise(name, [&](char32_t c) { append_utf8(text, c); });
  if (auto plus = text.rfind('+'); plus != std::string::npos) text.erase(0, plus + 1);
  return text;
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> thai_presentation_glyphs(ByteSpan program) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> glyphs;
  auto font = SfntFont::parse(program);
  auto loca = font ? Loca::open(*font) : std::nullopt;
  if (!loca) return glyphs;
  for (std::uint32_t g = kFirstPresentationGlyph; g <= kLastPresentationGlyph; ++g) {
    if (loca->has_outline(g)) glyphs.emplace_back(g - kFirstPresentationGlyph, g);
  }
  return glyphs;
}

std::optional<EmbeddedFontMaps> embedded_font_maps(const cos::Document& document,
                                                   const cos::Dictionary& font_dictionary,
                                                   ByteSpan program, const PdfFont& font,
                                                   cos::DecodeBudget& budget) {
  if (!resolves_to_name(document, font_dictionary.find(cos::names::Encoding), "Identity-H")) {
    return std::nullopt;
  }
  auto cid_font = first_descendant(document, font_dictionary);
  if (!cid_font) return std::nullopt;

  std::optional<ByteVector> cid_to_gid;
  if (const cos::Object* map = cid_font->find(cos::names::CIDToGIDMap)) {
    cos::SharedObject value = cos::resolve_reference(document, *map);
    if (const cos::Stream* stream = value->as_stream()) {
      auto decoded = budget.decode_stream_scaled(document, *stream, kCidToGidPerFilter);
      if (!decoded) return std::nullopt;
      cid_to_gid = std::move(*decoded);
    } else if (!value->is_name("Identity")) {
      return std::nullopt;
    }
  }

  if (!has_font_header(program)) return std::nullopt;
  auto sfnt = SfntFont::parse(program);
  auto loca = sfnt ? Loca::open(*sfnt) : std::nullopt;
  if (!loca) return std::nullopt;
  const std::uint32_t limit = loca->glyph_limit();
  auto text_of = [&](std::uint32_t code) { return font.code_text_map.text_of(code); };

  EmbeddedFontMaps maps;
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    std::uint32_t glyph = code;
    if (cid_to_gid) {
      if (std::size_t{code} * 2 + 1 >= cid_to_gid->size()) continue;
      glyph = (std::uint32_t{(*cid_to_gid)[code * 2]} << 8) | (*cid_to_gid)[code * 2 + 1];
    }
    if (glyph == 0 || glyph >= limit) continue;
    std::optional<char32_t> c = single_char(text_of(code));
    bool counts = loca->has_outline(glyph) ||
                  (c == U' ' && sfnt->advance_width(glyph).value_or(0) > 0);
    if (!counts) continue;
    maps.code_of_glyph.try_emplace(glyph, static_cast<std::uint16_t>(code));
    if (c && !is_control(*c)) {
      auto [it, added] = maps.glyph_of_char.try_emplace(*c, glyph);
      if (!added && glyph < it->second) it->second = glyph;
    }
  }

  // THSarabunPSK keeps its shifted Thai forms in the Private Use Area; they
  // are taken only when everything about them looks like that face.
  auto glyph_is = [&](char32_t c, std::uint32_t g) {
    auto it = maps.glyph_of_char.find(c);
    return it != maps.glyph_of_char.end() && it->second == g;
  };
  if (!base_name(font.name).starts_with("THSarabunPSK") || !glyph_is(0x0E01, 214) ||
      !glyph_is(0x0E2D, 258)) {
    return maps;
  }
  bool forms_named = (single_char(text_of(352)) == char32_t{0x0E48} &&
                      single_char(text_of(353)) == char32_t{0x0E49}) ||
                     maps.glyph_of_char.contains(0xF70A);
  auto candidates = thai_presentation_glyphs(program);
  if (!forms_named || candidates.empty()) return maps;
  auto code_of = [&](std::uint32_t glyph) -> std::optional<std::uint32_t> {
    if (auto it = maps.code_of_glyph.find(glyph); it != maps.code_of_glyph.end()) return it->second;
    if (!cid_to_gid && glyph < 0x10000) return glyph;
    return std::nullopt;
  };
  for (auto [k, glyph] : candidates) {
    auto advance = sfnt->advance_width(glyph);
    if (!advance) return maps;
    bool advances = k == 0 || k == 15;
    if (advances != (*advance > 0)) return maps;
    if (auto code = code_of(glyph)) {
      auto c = single_char(text_of(*code));
      if (c && *c >= 0x0E01 && *c <= 0x0E5B && *c != kPresentationBases[k]) return maps;
    }
  }
  for (auto [k, glyph] : candidates) {
    auto code = code_of(glyph);
    if (!code) continue;
    maps.glyph_of_char.insert_or_assign(kFirstPresentationForm + k, glyph);
    maps.code_of_glyph.try_emplace(glyph, static_cast<std::uint16_t>(*code));
  }
  return maps;
}

std::optional<ByteVector> read_embedded_truetype_program(const cos::Document& document,
                                                         const cos::Dictionary& font_dictionary) {
  // A composite font keeps its descriptor in its descendant.
  std::optional<cos::Dictionary> descriptor;
  if (const cos::Object* d = font_dictionary.find(cos::names::FontDescriptor)) {
    descriptor = cos::resolve_dictionary(document, *d);
  } else if (auto cid_font = first_descendant(document, font_dictionary)) {
    if (const cos::Object* d = cid_font->find(cos::names::FontDescriptor)) {
      descriptor = cos::resolve_dictionary(document, *d);
    }
  }
  if (!descriptor) return std::nullopt;
  const cos::Object* file = descriptor->find(cos::names::FontFile2);
  if (!file) return std::nullopt;
  cos::SharedObject stream = cos::resolve_reference(document, *file);
  if (!stream->as_stream()) return std::nullopt;
  cos::DecodeBudget budget = cos::DecodeBudget::create(kProgramLimit, cos::kDefaultDecodeCountLimit);
  auto decoded = budget.decode_stream_scaled(document, *stream->as_stream(), kProgramLimit);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::optional<std::vector<std::pair<std::uint16_t, char32_t>>> sarabun_glyph_map(
    const cos::Document& document, const cos::Dictionary& font_dictionary) {
  auto base_font = font_dictionary.find_name(cos::names::BaseFont);
  if (!base_font) return std::nullopt;
  std::string name = base_name(*base_font);
  if (std::find(kSarabunNames.begin(), kSarabunNames.end(), name) == kSarabunNames.end()) {
    return std::nullopt;
  }
  if (font_dictionary.find_name(cos::names::Subtype) != "Type0" ||
      !resolves_to_name(document, font_dictionary.find(cos::names::Encoding), "Identity-H")) {
    return std::nullopt;
  }
  auto cid_font = first_descendant(document, font_dictionary);
  if (!cid_font) return std::nullopt;
  if (const cos::Object* map = cid_font->find(cos::names::CIDToGIDMap);
      map && !resolves_to_name(document, map, "Identity")) {
    return std::nullopt;
  }

  cos::DecodeBudget unlimited = cos::DecodeBudget::create(cos::kUnboundedDecode, 0);
  FontStreamContext context{document, unlimited};
  PdfFont font = load_pdf_font(context, font_dictionary);
  bool recognised = false;
  for (const Fingerprint& f : kSarabunFingerprints) {
    recognised = recognised || font.matches_code_pairs(f.pairs, f.range_unit);
  }
  if (!recognised) return std::nullopt;

  auto program = read_embedded_truetype_program(document, font_dictionary);
  if (!program) return std::nullopt;
  auto sfnt = SfntFont::parse(*program);
  auto loca = sfnt ? Loca::open(*sfnt) : std::nullopt;
  if (!loca) return std::nullopt;

  std::vector<std::pair<std::uint16_t, char32_t>> pairs;
  for (std::uint32_t glyph = 214; glyph <= 298; ++glyph) {
    pairs.emplace_back(static_cast<std::uint16_t>(glyph), glyph < 272 ? glyph + 3371 : glyph + 3375);
  }
  constexpr std::pair<std::uint16_t, char32_t> kShiftedMarks[] = {
      {343, 0x0E34}, {344, 0x0E35}, {347, 0x0E48}, {351, 0x0E4C}, {352, 0x0E48},
      {353, 0x0E49}, {356, 0x0E4C}, {358, 0x0E31}, {360, 0x0E47}};
  pairs.insert(pairs.end(), std::begin(kShiftedMarks), std::end(kShiftedMarks));

  std::vector<std::pair<std::uint16_t, char32_t>> list;
  for (auto [glyph, c] : pairs) {
    if (!loca->has_outline(glyph)) continue;
    auto advance = sfnt->advance_width(glyph);
    if (!advance) return std::nullopt;
    if (is_thai_mark(c) ? *advance != 0 : *advance == 0) return std::nullopt;
    list.emplace_back(glyph, c);
  }
  return list;
}

}  // namespace pdfdrell::fonts
