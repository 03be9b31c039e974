#include "engine/fonts/code_text_map.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/names.h"
#include "engine/cos/stream_decode.h"
#include "engine/fonts/glyph_names.h"
#include "engine/fonts/simple_encodings.h"
#include "engine/fonts/tests/font_builder.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::fonts {
namespace {

using cos::Dictionary;
using cos::Object;
using namespace pdfdrell::fonts::fixtures;

CodeTextMap parse(std::string_view cmap) {
  CodeTextMap map;
  parse_to_unicode_cmap(as_bytes(cmap), map);
  return map;
}

std::optional<std::string> text(const CodeTextMap& map, std::uint32_t code) {
  return map.text_of(code);
}

TEST(ToUnicode, ReadsCharsAndRangesInsideTheirSections) {
  CodeTextMap map = parse(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "2 beginbfchar <41> <0042> (C) <0043> endbfchar\n"
      "1 beginbfrange <20> <22> <D83D DE00> endbfrange\n"
      "1 beginbfrange <60> <63> [<0061> /x <0062>] endbfrange\n"
      "<99> <0041> % outside any section: ignored\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end");
  EXPECT_EQ(text(map, 0x41), "B");
  EXPECT_EQ(text(map, 0x43), "C");  // a literal source string counts like a hex one
  EXPECT_EQ(text(map, 0x20), "\U0001F600");
  EXPECT_EQ(text(map, 0x22), "\U0001F602");
  EXPECT_EQ(text(map, 0x60), "a");
  EXPECT_EQ(text(map, 0x61), std::nullopt);  // a non-string element leaves its code unmapped
  EXPECT_EQ(text(map, 0x62), "b");
  EXPECT_EQ(text(map, 0x63), std::nullopt);
  EXPECT_EQ(text(map, 0x99), std::nullopt);
}

TEST(ToUnicode, LaterMappingsWin) {
  struct Case {
    std::string_view cmap;
    std::uint32_t code;
    std::optional<std::string> text;
  };
  const Case kCases[] = {
      {"1 beginbfrange <00> <10> <0041> endbfrange 1 beginbfchar <05> <005A> endbfchar", 5, "Z"},
      {"1 beginbfchar <05> <005A> endbfchar 1 beginbfrange <00> <10> <0041> endbfrange", 5, "F"},
      {"2 beginbfrange <00> <10> <0041> <08> <20> <0061> endbfrange", 9, "b"},
      {"2 beginbfrange <00> <10> <0041> <08> <20> <0061> endbfrange", 7, "H"},
      {"2 beginbfrange <08> <20> <0061> <00> <10> <0041> endbfrange", 0x12, "k"},
      {"2 beginbfchar <05> <0041> <05> <0042> endbfchar", 5, "B"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cmap);
    EXPECT_EQ(text(parse(c.cmap), c.code), c.text) << c.code;
  }
}

TEST(ToUnicode, CodesAndDestinationsAreBounded) {
  // A full 65,536-code range is accepted; one more code is not.
  EXPECT_EQ(text(parse("1 beginbfrange <0000> <FFFF> <0000> endbfrange"), 0xFFFF), "\xEF\xBF\xBF");
  EXPECT_EQ(text(parse("1 beginbfrange <0000> <FFFF> <0000> endbfrange"), 0x41), "A");
  EXPECT_EQ(text(parse("1 beginbfrange <0000> <10000> <0000> endbfrange"), 0x41), std::nullopt);
  EXPECT_EQ(text(parse("1 beginbfrange <10> <05> <0041> endbfrange"), 0x10), std::nullopt);
  // Only the last four source bytes count.
  EXPECT_EQ(text(parse("1 beginbfchar <0102030405> <0041> endbfchar"), 0x02030405), "A");
  EXPECT_EQ(text(parse("1 beginbfchar <> <0041> endbfchar"), 0), "A");
  // An odd destination byte becomes a high byte; lone surrogates read as U+FFFD.
  EXPECT_EQ(text(parse("1 beginbfchar <01> <00410042 01> endbfchar"), 1), "AB\xC4\x80");
  EXPECT_EQ(text(parse("1 beginbfchar <01> <D800> endbfchar"), 1), "\uFFFD");
  // 300 destination units keep 256.
  std::string units(300 * 4, '0');
  for (std::size_t i = 0; i < units.size(); i += 4) units.replace(i, 4, "0041");
  CodeTextMap map = parse("1 beginbfchar <01> <" + units + "> endbfchar 1 beginbfrange <02> <03> <" +
                          units + "> endbfrange");
  EXPECT_EQ(text(map, 1), std::string(256, 'A'));
  EXPECT_EQ(text(map, 3), std::string(255, 'A') + "B");
}

TEST(ToUnicode, ABudgetOfEntriesBoundsTheMap) {
  std::string cmap = "600000 beginbfrange\n";
  cmap.reserve(600000 * 24);
  char line[40];
  for (std::uint32_t i = 0; i < 600000; ++i) {
    std::snprintf(line, sizeof line, "<%06X> <%06X> <0041>\n", i * 2, i * 2 + 1);
    cmap += line;
  }
  cmap += "endbfrange\n";
  CodeTextMap map = parse(cmap);
  EXPECT_EQ(map.ranges.size(), 524288u);
  EXPECT_EQ(text(map, 524287 * 2 + 1), "B");
  EXPECT_EQ(text(map, 524288 * 2), std::nullopt);
}

TEST(ToUnicode, DamagedCMapsKeepWhatWasRead) {
  const std::string_view kDamaged[] = {
      "1 beginbfchar <41> <0041",                       // unterminated hex string
      "1 beginbfchar <41> <0041> <42>",                 // missing destination and end
      "1 beginbfchar <41> <0041> /name <0042> endbfchar",  // a stray name
      "1 beginbfchar <4G1> <00 4 1> endbfchar",         // stray bytes in hex strings
      "1 beginbfrange <41> <42> [<0041> endbfrange",    // array never closed
      "beginbfchar (A) <0041> endbfchar beginbfrange",  // section without an end
  };
  for (std::string_view cmap : kDamaged) {
    SCOPED_TRACE(cmap);
    CodeTextMap map = parse(cmap);
    EXPECT_EQ(text(map, 0x41), "A");
  }
  // Nothing but garbage gives nothing.
  EXPECT_EQ(text(parse("\xFF\x00((<<>>]]["), 0), std::nullopt);
}

TEST(ToUnicode, IdentityMapReadsEveryCharacterAsItself) {
  std::string identity = identity_to_unicode_cmap();
  EXPECT_TRUE(identity.starts_with("1 begincodespacerange <0000> <FFFF> endcodespacerange\n100 beginbfrange\n<0020> <007E> <0020>\n"));
  CodeTextMap map = parse(identity);
  EXPECT_EQ(map.ranges.size(), 249u);
  EXPECT_EQ(text(map, 0x41), "A");
  EXPECT_EQ(text(map, 0x4E2D), "\u4E2D");
  EXPECT_EQ(text(map, 0xFFFD), "\uFFFD");
  EXPECT_EQ(text(map, 0xD800), std::nullopt);
  EXPECT_EQ(text(map, 0x1F), std::nullopt);
  EXPECT_EQ(text(map, 0x7F), std::nullopt);
}

TEST(GlyphNames, ReadComponentsAfterTheGlyphList) {
  struct Case {
    std::string_view name;
    std::optional<std::string> text;
  };
  const Case kCases[] = {
      {"A", "A"},
      {"quoteright", "\u2019"},
      {"uni00410042", "AB"},
      {"uni0041.sc", "A"},
      {"u1F600", "\U0001F600"},
      {"uniD800", std::nullopt},
      {"u110000", std::nullopt},
      {"uni0041_fi", "A\uFB01"},
      {"uni0041_", std::nullopt},
      {"uni00e9", std::nullopt},
      {"uni004", std::nullopt},
      {".notdef", std::nullopt},
      {"foo", std::nullopt},
      {"nbspace", "\u00A0"},
      {"mu", "\u00B5"},
      {"minus", "\u2212"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(glyph_name_to_text(c.name), c.text);
  }
  EXPECT_EQ(glyph_name_to_char("uni00410042"), std::nullopt);
  EXPECT_EQ(glyph_name_to_char("Euro"), char32_t{0x20AC});
  EXPECT_EQ(standard_mac_glyph_name(36), "A");
  EXPECT_EQ(standard_mac_glyph_name(172), "nonbreakingspace");
  EXPECT_EQ(standard_mac_glyph_name(257), "dcroat");
  EXPECT_EQ(standard_mac_glyph_name(258), "");
}

TEST(Encodings, BaseTablesHoldTheirCodes) {
  auto count = [](const EncodingTable& t) {
    return std::count_if(t.begin(), t.end(), [](char32_t c) { return c != 0; });
  };
  EXPECT_EQ(count(standard_encoding()), 149);
  EXPECT_EQ(count(win_ansi_encoding()), 218);
  EXPECT_EQ(count(mac_roman_encoding()), 223);
  EXPECT_EQ(standard_encoding()[0x27], 0x2019u);
  EXPECT_EQ(standard_encoding()[0x60], 0x2018u);
  EXPECT_EQ(mac_roman_encoding()[0xDB], 0x20ACu);
  EXPECT_EQ(mac_roman_encoding()[0xF0], 0xF8FFu);
  EXPECT_EQ(mac_roman_encoding()[0xCA], 0x20u);
  EXPECT_EQ(win_ansi_encoding()[0xA0], 0x20u);
  EXPECT_EQ(win_ansi_encoding()[0xAD], 0x2Du);
  // WinAnsi round trip: every character of the table encodes back to its code,
  // except the two codes that read as a blank and a hyphen.
  for (int code = 0; code < 256; ++code) {
    char32_t c = win_ansi_encoding()[code];
    if (c == 0 || code == 0xA0 || code == 0xAD) continue;
    EXPECT_EQ(win_ansi_byte(c), code) << code;
  }
  // Every character of the Latin base tables has a glyph name that reads back.
  std::size_t named = 0;
  for (std::size_t i = 0; i < kStandardMacGlyphCount; ++i) {
    if (glyph_name_to_char(standard_mac_glyph_name(i))) ++named;
  }
  EXPECT_GE(named, 200u);
}

// A symbol font's Windows map places its glyphs at U+F020 to U+F0FF; the
// Macintosh map must agree and the glyph must carry the standard name.
TEST(MacRomanCodeText, NeedsBothMapsAndTheStandardName) {
  ByteVector mac_format0;
  put16(mac_format0, 0), put16(mac_format0, 262), put16(mac_format0, 0);
  for (int code = 0; code < 256; ++code) mac_format0.push_back(code == 0x41 ? 36 : code == 0x42 ? 40 : 0);
  Mapping windows{{0xF041, 36}, {0xF042, 41}};
  auto font_with = [&](std::vector<CmapSubtable> subtables) {
    return build_sfnt({{"cmap", cmap_table(subtables)}});
  };
  ByteVector both = font_with({{1, 0, mac_format0}, {3, 0, cmap_format4(windows)}});
  auto parsed = SfntFont::parse(both);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(mac_roman_code_text(*parsed, 0x41), (CodeText{0x41, U'A'}));
  EXPECT_EQ(mac_roman_code_text(*parsed, 0x42), std::nullopt);  // the maps disagree
  EXPECT_EQ(mac_roman_code_text(*parsed, 0x43), std::nullopt);

  ByteVector windows_only = font_with({{3, 0, cmap_format4(windows)}});
  EXPECT_EQ(mac_roman_code_text(*SfntFont::parse(windows_only), 0x41), std::nullopt);
}

// --- building the map from font dictionaries --------------------------------

struct FontDoc {
  cos::Document document = cos::Document::create();
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();

  Object add(Object o) {
    std::uint32_t n = document.next_object_number();
    document.set_object(n, 0, std::move(o));
    return Object(cos::ObjectId{n, 0});
  }
  Object stream(std::string_view data, bool compress = true) {
    cos::Stream s = compress ? cos::make_flate_stream({}, as_bytes(data))
                             : cos::Stream::make({}, ByteVector(data.begin(), data.end()));
    return add(Object(std::move(s)));
  }
  CodeTextMap read(const Dictionary& font, bool type0 = false) {
    FontStreamContext context{document, budget};
    CodeTextMap map = read_code_text_map(context, font, type0);
    refused = context.budget_refused;
    return map;
  }
  bool refused = false;
};

TEST(ReadCodeTextMap, DifferencesReplaceTheBaseEncoding) {
  FontDoc doc;
  Dictionary encoding{{"Differences", Object(cos::Array{Object(65), Object::new_name("bullet"),
                                                        Object::new_name("foo")})}};
  Dictionary font{{"Subtype", Object::new_name("Type1")},
                  {"BaseFont", Object::new_name("Helvetica")},
                  {"Encoding", doc.add(Object(encoding))}};
  CodeTextMap map = doc.read(font);
  EXPECT_EQ(text(map, 65), "\u2022");
  EXPECT_EQ(text(map, 66), std::nullopt);  // StandardEncoding's "B" was removed
  EXPECT_EQ(text(map, 67), "C");
  EXPECT_EQ(text(map, 0x27), "\u2019");
}

TEST(ReadCodeTextMap, BaseEncodingByName) {
  FontDoc doc;
  struct Case {
    Object encoding;
    std::string_view base_font;
    std::uint32_t code;
    std::optional<std::string> text;
  };
  const Case kCases[] = {
      {Object::new_name("WinAnsiEncoding"), "Arial", 0x80, "\u20AC"},
      {Object::new_name("MacRomanEncoding"), "Arial", 0xDB, "\u20AC"},
      {Object::new_name("MacExpertEncoding"), "Arial", 0x41, std::nullopt},
      {Object::new_name("Unknown"), "Arial", 0x27, "\u2019"},
      {Object(), "Arial", 0x27, "\u2019"},
      {Object(), "Symbol", 0x41, std::nullopt},  // symbolic fonts get no base table
      {Object(Dictionary{{"BaseEncoding", Object::new_name("WinAnsiEncoding")}}), "Arial", 0xE9,
       "\u00E9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.base_font);
    Dictionary font{{"BaseFont", Object::new_name(c.base_font)}};
    if (!c.encoding.is_null()) font.set("Encoding", c.encoding);
    EXPECT_EQ(text(doc.read(font), c.code), c.text);
  }
}

TEST(ReadCodeTextMap, ToUnicodeOverridesAndIdentityOnlyForType0) {
  FontDoc doc;
  Object cmap = doc.stream("1 beginbfchar <41> <0058> endbfchar");
  Dictionary simple{{"BaseFont", Object::new_name("Helvetica")}, {"ToUnicode", cmap}};
  CodeTextMap map = doc.read(simple);
  EXPECT_EQ(text(map, 0x41), "X");
  EXPECT_EQ(text(map, 0x42), "B");

  Dictionary type0{{"Subtype", Object::new_name("Type0")},
                   {"ToUnicode", Object::new_name("Identity-H")}};
  CodeTextMap identity = doc.read(type0, true);
  EXPECT_EQ(text(identity, 0x0041), "A");
  EXPECT_EQ(text(identity, 0xD800), std::nullopt);
  Dictionary named_simple{{"ToUnicode", Object::new_name("Identity-H")}};
  EXPECT_TRUE(doc.read(named_simple).ranges.empty());
}

TEST(ReadCodeTextMap, ASpentBudgetIsReported) {
  FontDoc doc;
  doc.budget = cos::DecodeBudget::create(10, 0);
  Dictionary font{{"ToUnicode", doc.stream("1 beginbfchar <41> <0058> endbfchar")}};
  CodeTextMap map = doc.read(font, true);
  EXPECT_TRUE(doc.refused);
  EXPECT_EQ(text(map, 0x41), std::nullopt);
}

TEST(ReadCodeTextMap, SymbolicTrueTypeTakesTheProgramsGlyphNames) {
  // A post table of version 2.0 names glyph 1 "A" (standard index 36) and
  // glyph 2 "bullet.alt" (custom index 258); the Windows symbol map places
  // them at U+F041 and U+F042.
  ByteVector post;
  put32(post, 0x00020000);
  for (int i = 0; i < 7; ++i) put32(post, 0);
  put16(post, 3), put16(post, 0), put16(post, 36), put16(post, 258);
  post.push_back(10);
  for (char c : std::string_view("bullet.alt")) post.push_back(static_cast<std::uint8_t>(c));
  ByteVector program = build_sfnt({{"cmap", cmap_table({{3, 0, cmap_format4({{0xF041, 1}, {0xF042, 2}})}})},
                                   {"post", post}});
  FontDoc doc;
  Object file = doc.stream(std::string_view(reinterpret_cast<const char*>(program.data()), program.size()));
  Dictionary descriptor{{"Flags", Object(4)}, {"FontFile2", file}};
  Dictionary font{{"Subtype", Object::new_name("TrueType")},
                  {"BaseFont", Object::new_name("ABCDEF+Wingdings")},
                  {"FontDescriptor", doc.add(Object(descriptor))}};
  CodeTextMap map = doc.read(font);
  EXPECT_EQ(text(map, 0x41), "A");
  EXPECT_EQ(text(map, 0x42), "\u2022");
  EXPECT_EQ(text(map, 0x43), "C");  // no glyph: the StandardEncoding entry stays

  descriptor.set("Flags", Object(32));  // nonsymbolic: the program is not read
  font.set("FontDescriptor", doc.add(Object(descriptor)));
  EXPECT_EQ(text(doc.read(font), 0x42), "B");
}

}  // namespace
}  // namespace pdfdrell::fonts
