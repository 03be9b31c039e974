#include "engine/fonts/pdf/embedded_glyph_maps.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/fonts/full_font.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;
using cos::Dictionary;
using cos::Object;

// A ToUnicode CMap of single mappings (code, UTF-16 units in hex) and ranges.
std::string to_unicode(const std::vector<std::pair<std::uint32_t, std::string>>& singles,
                       std::string_view ranges = "") {
  // Ranges first: a later definition of a code wins.
  std::string text = "begincmap\n" + std::string(ranges) + std::to_string(singles.size()) +
                     " beginbfchar\n";
  char line[64];
  for (const auto& [code, units] : singles) {
    std::snprintf(line, sizeof line, "<%04X> <%s>\n", code, units.c_str());
    text += line;
  }
  return text + "endbfchar\nendcmap\n";
}

struct FontSpec {
  ByteVector program;
  std::string cmap;
  std::string base_font = "Sample";
  std::optional<Object> cid_to_gid = std::nullopt;  // none: absent
  std::string encoding = "Identity-H";
};

Dictionary type0_font(cos::Document& document, const FontSpec& spec) {
  Object file = add_stream_object(document, spec.program);
  Object descriptor = add_object_reference(
      document, Object(Dictionary{{"Type", Object::new_name("FontDescriptor")}, {"FontFile2", file}}));
  Dictionary cid{{"Type", Object::new_name("Font")},
                 {"Subtype", Object::new_name("CIDFontType2")},
                 {"FontDescriptor", descriptor}};
  if (spec.cid_to_gid) cid.set("CIDToGIDMap", *spec.cid_to_gid);
  Object cid_ref = add_object_reference(document, Object(std::move(cid)));
  return Dictionary{{"Type", Object::new_name("Font")},
                    {"Subtype", Object::new_name("Type0")},
                    {"BaseFont", Object::new_name(spec.base_font)},
                    {"Encoding", Object::new_name(spec.encoding)},
                    {"DescendantFonts", Object(cos::Array{cid_ref})},
                    {"ToUnicode", add_stream_object(document, as_bytes(spec.cmap))}};
}

std::optional<EmbeddedFontMaps> maps_of(const FontSpec& spec) {
  cos::Document document = cos::Document::create();
  Dictionary font = type0_font(document, spec);
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();
  FontStreamContext context{document, budget};
  PdfFont loaded = load_pdf_font(context, font);
  return embedded_font_maps(document, font, spec.program, loaded, budget);
}

// `count` glyphs; those listed get a square outline, the others none.
ByteVector program_with(std::size_t count, std::initializer_list<std::uint32_t> outlined,
                        std::uint16_t advance = 500) {
  std::vector<GlyfGlyph> glyphs(count, GlyfGlyph{advance, {}});
  for (std::uint32_t g : outlined) glyphs[g].contours = {square(0, 0, 10)};
  return glyf_font(glyphs, {{'A', 1}});
}

TEST(EmbeddedGlyphMaps, CharactersAndCodes) {
  FontSpec spec{program_with(12, {5, 9, 3}), to_unicode({{5, "0041"}, {9, "0041"}, {3, "00660069"}})};
  auto maps = maps_of(spec);
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->glyph_of_char, (std::map<char32_t, std::uint32_t>{{'A', 5}}));
  EXPECT_EQ(maps->code_of_glyph, (std::map<std::uint32_t, std::uint16_t>{{3, 3}, {5, 5}, {9, 9}}));
}

TEST(EmbeddedGlyphMaps, SpacesWithoutOutlineNeedAnAdvance) {
  for (std::uint16_t advance : {0, 250}) {
    SCOPED_TRACE(advance);
    FontSpec spec{program_with(8, {}, advance), to_unicode({{3, "0020"}, {4, "0041"}})};
    auto maps = maps_of(spec);
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->glyph_of_char.contains(' '), advance > 0);
    EXPECT_FALSE(maps->glyph_of_char.contains('A'));  // no outline, not a space
  }
}

TEST(EmbeddedGlyphMaps, TheLastGlyphOfTheProgramIsNeverMapped) {
  // 100 glyphs: loca has 101 entries and glyphs 1 to 98 are mapped.
  std::vector<std::uint32_t> all;
  for (std::uint32_t g = 1; g < 100; ++g) all.push_back(g);
  std::vector<GlyfGlyph> glyphs(100, GlyfGlyph{500, {square(0, 0, 10)}});
  FontSpec spec{glyf_font(glyphs, {{'A', 1}}), to_unicode({})};
  auto maps = maps_of(spec);
  ASSERT_TRUE(maps);
  ASSERT_FALSE(maps->code_of_glyph.empty());
  EXPECT_EQ(maps->code_of_glyph.begin()->first, 1u);
  EXPECT_EQ(maps->code_of_glyph.rbegin()->first, 98u);
}

TEST(EmbeddedGlyphMaps, CidToGidMapsAndTheFontsThatDoNotQualify) {
  ByteVector program = program_with(12, {7});
  cos::Document scratch = cos::Document::create();
  // Code 1 shows glyph 7.
  FontSpec mapped{program, to_unicode({{1, "0042"}}), "Sample",
                  Object(cos::Stream::make(Dictionary{}, ByteVector{0, 0, 0, 7}))};
  auto maps = maps_of(mapped);
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->glyph_of_char, (std::map<char32_t, std::uint32_t>{{'B', 7}}));
  EXPECT_EQ(maps->code_of_glyph, (std::map<std::uint32_t, std::uint16_t>{{7, 1}}));

  FontSpec win_ansi{program, to_unicode({}), "Sample", std::nullopt, "WinAnsiEncoding"};
  EXPECT_EQ(maps_of(win_ansi), std::nullopt);
  FontSpec other_name{program, to_unicode({}), "Sample", Object::new_name("Other")};
  EXPECT_EQ(maps_of(other_name), std::nullopt);
  FontSpec identity{program, to_unicode({{7, "0043"}}), "Sample", Object::new_name("Identity")};
  ASSERT_TRUE(maps_of(identity));
  EXPECT_EQ(maps_of(identity)->glyph_of_char.at('C'), 7u);
}

// A THSarabunPSK-like program: glyphs 214 (ko kai) and 258 (o ang) and the
// presentation forms 342 to 368 with outlines; forms k = 0 and 15 advance.
ByteVector sarabun_program(std::uint16_t advance_343 = 0) {
  std::vector<GlyfGlyph> glyphs(370, GlyfGlyph{500, {}});
  for (std::uint32_t g = 214; g <= 298; ++g) glyphs[g].contours = {square(0, 0, 10)};
  for (std::uint32_t g = 342; g <= 368; ++g) {
    std::uint32_t k = g - 342;
    glyphs[g] = {static_cast<std::uint16_t>(k == 0 || k == 15 ? 500 : 0), {square(0, 0, 10)}};
  }
  glyphs[343].advance = advance_343;
  return glyf_font(glyphs, {{'A', 1}});
}

TEST(EmbeddedGlyphMaps, ThaiPresentationFormsOfThSarabun) {
  std::string cmap = to_unicode({{214, "0E01"}, {258, "0E2D"}, {352, "0E48"}, {353, "0E49"}});
  FontSpec spec{sarabun_program(), cmap, "ABCDEF+THSarabunPSK-Light"};
  auto maps = maps_of(spec);
  ASSERT_TRUE(maps);
  for (std::uint32_t k = 0; k <= 26; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(maps->glyph_of_char.contains(0xF700 + k));
    EXPECT_EQ(maps->glyph_of_char.at(0xF700 + k), 342 + k);
    EXPECT_EQ(maps->code_of_glyph.at(342 + k), 342 + k);
  }

  // A form that advances where it should not: no forms, the rest stays.
  FontSpec odd{sarabun_program(300), cmap, "THSarabunPSK"};
  maps = maps_of(odd);
  ASSERT_TRUE(maps);
  EXPECT_FALSE(maps->glyph_of_char.contains(0xF701));
  EXPECT_EQ(maps->glyph_of_char.at(0x0E01), 214u);

  FontSpec other{sarabun_program(), cmap, "Garuda"};
  EXPECT_FALSE(maps_of(other)->glyph_of_char.contains(0xF700));
}

// The ToUnicode map of fingerprint 1 of the damaged embeddings.
std::string damaged_sarabun_cmap() {
  return to_unicode({{0xD9, "0E04"}, {0xE2, "0E0D"}, {0xFA, "0E25"}, {0x100, "0E2B"},
                     {0x102, "0E2D"}, {0x164, "0E4C"}, {0x166, "0E31"}, {0x168, "0E47"},
                     {0xD6, "000F"}, {0xF0, "0029"}, {0xF8, "0023"}, {0x105, "003E"},
                     {0x107, "0040"}, {0x109, "003E"}, {0x111, "004E"}, {0x160, "004E"},
                     {0x161, "004F"}},
                    "1 beginbfrange\n<00FF> <01FF> <0032>\nendbfrange\n");
}

ByteVector sarabun_glyph_program() {
  std::vector<GlyfGlyph> glyphs(370, GlyfGlyph{500, {}});
  auto mark = [](char32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
  };
  for (std::uint32_t g = 214; g <= 298; ++g) {
    char32_t c = g < 272 ? g + 3371 : g + 3375;
    glyphs[g] = {static_cast<std::uint16_t>(mark(c) ? 0 : 500), {square(0, 0, 10)}};
  }
  for (std::uint32_t g : {343u, 344u, 347u, 351u, 352u, 353u, 356u, 358u, 360u}) {
    glyphs[g] = {0, {square(0, 0, 10)}};
  }
  glyphs[290].contours.clear();  // a glyph without outline is left out
  return glyf_font(glyphs, {{'A', 1}});
}

TEST(EmbeddedGlyphMaps, DamagedThSarabunEmbeddings) {
  struct Case {
    const char* name;
    bool recognised;
  };
  const Case kCases[] = {{"ABCDEF+THSarabunPSK-Bold", true},
                         {"THSarabunPSK", true},
                         {"THSarabunPSK-Light", false}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    cos::Document document = cos::Document::create();
    Dictionary font = type0_font(document, {sarabun_glyph_program(), damaged_sarabun_cmap(), k.name});
    auto list = sarabun_glyph_map(document, font);
    ASSERT_EQ(list.has_value(), k.recognised);
    if (!list) continue;
    EXPECT_EQ(list->size(), 85u - 1 + 9);
    EXPECT_EQ(list->front(), (std::pair<std::uint16_t, char32_t>{214, 0x0E01}));
    EXPECT_EQ((*list)[58], (std::pair<std::uint16_t, char32_t>{272, 0x0E3F}));
    EXPECT_EQ(list->back(), (std::pair<std::uint16_t, char32_t>{360, 0x0E47}));
  }
  // A ToUnicode map that is not one of the damaged ones.
  cos::Document document = cos::Document::create();
  Dictionary font = type0_font(document, {sarabun_glyph_program(), to_unicode({{0xD9, "0E04"}}),
                                          "THSarabunPSK"});
  EXPECT_EQ(sarabun_glyph_map(document, font), std::nullopt);
  auto program = read_embedded_truetype_program(document, font);
  ASSERT_TRUE(program);
  EXPECT_EQ(*program, sarabun_glyph_program());
}

}  // namespace
}  // namespace pdfdrell::fonts
