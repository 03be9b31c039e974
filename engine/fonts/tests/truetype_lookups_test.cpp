#include "engine/fonts/truetype_lookups.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/fonts/font_names.h"
#include "engine/fonts/legacy_thai.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

SfntFont parse_ok(const ByteVector& program) {
  auto font = SfntFont::parse(program);
  if (!font) ADD_FAILURE() << message(font.error());
  return *font;
}

TEST(SfntFont, RefusesWhatIsNotASingleFont) {
  struct Case {
    ByteVector program;
    std::string message;
  };
  ByteVector short_directory = build_sfnt({{"head", ByteVector(54)}});
  short_directory.resize(20);  // the one table record is cut off
  const Case cases[] = {
      {ByteVector(8, 0), "An offset was out of bounds"},
      {latin1(std::string_view("ttcf\0\0\0\0\0\0\0\0", 12)), "Invalid sfnt version 0x74746366"},
      {build_sfnt({}, 0x00000001), "Invalid sfnt version 0x00000001"},
      {short_directory, "An offset was out of bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto font = SfntFont::parse(c.program);
    ASSERT_FALSE(font);
    EXPECT_EQ(message(font.error()), c.message);
  }
  for (std::uint32_t version : {0x00010000u, table_tag("OTTO"), table_tag("true")}) {
    EXPECT_TRUE(SfntFont::parse(build_sfnt({}, version)));
  }
}

TEST(SfntFont, TableOutsideTheProgramIsMissing) {
  ByteVector program = build_sfnt({{"name", ByteVector(8)}, {"cmap", ByteVector(8)}});
  program.erase(program.end() - 4, program.end());  // 'cmap' now runs past the end
  SfntFont font = parse_ok(program);
  EXPECT_TRUE(font.table(table_tag("name")));
  EXPECT_FALSE(font.table(table_tag("cmap")));
  EXPECT_FALSE(font.charmap());
  EXPECT_FALSE(charmap_has_glyph(font));
}

ByteVector font_with_names(const std::vector<NameRecordSpec>& records) {
  return build_sfnt({{"name", name_table(records)}});
}

TEST(FontNames, ChoosesEnglishThenFirstRecord) {
  struct Case {
    const char* what;
    std::vector<NameRecordSpec> records;
    std::optional<std::string> family;
  };
  const std::string long_name(129, 'a');
  const std::string longest_name(128, 'a');
  const Case cases[] = {
      {"only Windows en-US records give the first",
       {{3, 1, 0x0409, 1, utf16be(u"First")}, {3, 1, 0x0409, 1, utf16be(u"Second")}},
       "First"},
      {"a Macintosh English record wins over earlier Windows ones",
       {{3, 1, 0x0409, 1, utf16be(u"Windows")}, {1, 0, 0, 1, latin1("Mac")}},
       "Mac"},
      {"other IDs are ignored",
       {{1, 0, 0, 4, latin1("Full")}, {3, 1, 0x0407, 1, utf16be(u"Deutsch")}},
       "Deutsch"},
      {"Mac Roman high bytes decode", {{1, 0, 0, 1, latin1("Caf\x8E")}}, "Caf\u00E9"},
      {"surrogate pairs decode", {{3, 10, 0x0409, 1, utf16be(u"A\U0001D400")}}, "A\U0001D400"},
      {"129 bytes is too long", {{1, 0, 0, 1, latin1(long_name)}}, std::nullopt},
      {"128 bytes fit", {{1, 0, 0, 1, latin1(longest_name)}}, longest_name},
      {"an empty chosen record gives none though others exist",
       {{3, 1, 0x0409, 1, utf16be(u"Windows")}, {1, 0, 0, 1, {}}},
       std::nullopt},
      {"an undecodable chosen record gives none",
       {{3, 2, 0x0411, 1, latin1("\x82\xA0")}, {3, 1, 0x0409, 1, utf16be(u"Later")}},
       std::nullopt},
      {"odd-length UTF-16 cannot be decoded", {{3, 1, 0x0409, 1, latin1("abc")}}, std::nullopt},
      {"a lone surrogate cannot be decoded", {{0, 3, 0, 1, utf16be(u"\xD800x")}}, std::nullopt},
      {"no record with the ID", {{1, 0, 0, 2, latin1("Regular")}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(font_name_string(parse_ok(font_with_names(c.records)), 1), c.family);
  }
  EXPECT_EQ(font_name_string(parse_ok(build_sfnt({})), 1), std::nullopt);
}

TEST(FontNames, FormatOneLanguageTagEnCountsAsEnglish) {
  // Format 1 with one language-tag record "en" used by language ID 0x8000.
  ByteVector name;
  ByteVector tag = utf16be(u"en");
  ByteVector windows = utf16be(u"Win");
  ByteVector tagged = utf16be(u"Tagged");
  put16(name, 1);
  put16(name, 2);
  std::uint32_t storage = 6 + 2 * 12 + 2 + 4;
  put16(name, storage);
  for (auto [language, bytes, offset] :
       {std::tuple{0x0409u, &windows, 0u}, std::tuple{0x8000u, &tagged, 6u}}) {
    put16(name, 3), put16(name, 1), put16(name, language), put16(name, 1);
    put16(name, static_cast<std::uint32_t>(bytes->size())), put16(name, offset);
  }
  put16(name, 1), put16(name, static_cast<std::uint32_t>(tag.size())), put16(name, 18);
  for (const ByteVector* part : {&windows, &tagged, &tag}) name.insert(name.end(), part->begin(), part->end());
  EXPECT_EQ(font_name_string(parse_ok(build_sfnt({{"name", name}})), 1), "Tagged");
}

TEST(FontNames, TextJoinsEveryRecordInTableOrder) {
  ByteVector program = font_with_names({
      {1, 0, 0, 13, latin1("Licensed ")},
      {3, 1, 0x0409, 1, utf16be(u"Family")},
      {3, 1, 0x0409, 13, utf16be(u"under OFL")},
      {3, 2, 0x0411, 13, latin1("\x82\xA0")},  // undecodable: left out
  });
  SfntFont font = parse_ok(program);
  EXPECT_EQ(font_name_text(font, 13), "Licensed under OFL");
  EXPECT_EQ(font_name_text(font, 7), "");
}

TEST(FontNames, NameTableCutShortKeepsWhatIsThere) {
  ByteVector name = name_table({{1, 0, 0, 1, latin1("Family")}, {1, 0, 0, 13, latin1("Text")}});
  put16(name, 0);
  name[3] = 200;  // claims 200 records
  ByteVector program = build_sfnt({{"name", name}});
  EXPECT_EQ(font_name_string(parse_ok(program), 1), "Family");
}

TEST(RepairSfntVersion, SwapsOnlyTheReversedTrueTypeTags) {
  struct Case {
    ByteVector in;
    std::optional<ByteVector> out;
  };
  const Case cases[] = {
      {{0, 0, 0, 1, 9, 8}, ByteVector{0, 1, 0, 0, 9, 8}},
      {{0, 0, 0, 2}, ByteVector{0, 2, 0, 0}},
      {{0, 0, 0, 3}, ByteVector{0, 3, 0, 0}},
      {{0, 1, 0, 0, 1}, std::nullopt},
      {{0x4F, 0x54, 0x54, 0x4F}, std::nullopt},
      {{0, 0, 0, 4}, std::nullopt},
      {{0, 0, 0, 0}, std::nullopt},
      {{0, 0, 0}, std::nullopt},  // three bytes are too short to repair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repair_sfnt_version(c.in), c.out);
  }
}

TEST(PostscriptSafeName, KeepsLettersDigitsDashAndUnderscore) {
  EXPECT_EQ(postscript_safe_name("Noto Sans Thai (UI)"), "NotoSansThaiUI");
  EXPECT_EQ(postscript_safe_name("Arial-Bold_2 \u00E9#/"), "Arial-Bold_2");
  EXPECT_EQ(postscript_safe_name(""), "");
}

ByteVector font_with_cmap(const std::vector<CmapSubtable>& subtables) {
  return build_sfnt({{"cmap", cmap_table(subtables)}});
}

TEST(Charmap, PrefersFullUnicodeThenBmpThenSymbol) {
  ByteVector program = font_with_cmap({
      {3, 0, cmap_format4({{0xF041, 7}})},
      {3, 1, cmap_format4({{'A', 5}})},
      {3, 10, cmap_format12({{'A', 6}, {0x1D400, 9}})},
      {1, 0, ByteVector{0, 0, 1, 6, 0, 0}},  // Macintosh format 0: never chosen
  });
  SfntFont font = parse_ok(program);
  auto charmap = font.charmap();
  ASSERT_TRUE(charmap);
  EXPECT_EQ(charmap->format(), 12);
  EXPECT_EQ(charmap->glyph_of('A'), 6u);
  EXPECT_EQ(charmap->glyph_of(0x1D400), 9u);
  EXPECT_EQ(charmap->glyph_of('B'), 0u);

  ByteVector bmp_program = font_with_cmap({{3, 0, cmap_format4({{0xF041, 7}})},
                                          {3, 1, cmap_format4({{'A', 5}})}});
  SfntFont bmp = parse_ok(bmp_program);
  EXPECT_EQ(bmp.charmap()->glyph_of('A'), 5u);
  ByteVector symbol_program = font_with_cmap({{3, 0, cmap_format4({{0xF041, 7}})}});
  SfntFont symbol = parse_ok(symbol_program);
  EXPECT_TRUE(symbol.charmap()->is_symbol());
}

TEST(Charmap, HasGlyphNeedsANonZeroGlyph) {
  EXPECT_TRUE(charmap_has_glyph(parse_ok(font_with_cmap({{3, 1, cmap_format4({{'A', 3}})}}))));
  EXPECT_FALSE(charmap_has_glyph(parse_ok(font_with_cmap({{3, 1, cmap_format4({{'A', 0}})}}))));
  EXPECT_FALSE(charmap_has_glyph(parse_ok(font_with_cmap({{3, 1, cmap_format4({})}}))));
  EXPECT_TRUE(charmap_has_glyph(parse_ok(font_with_cmap({{0, 4, cmap_format12({{0x1F600, 2}})}}))));
  EXPECT_FALSE(charmap_has_glyph(parse_ok(build_sfnt({}))));
}

TEST(Charmap, CoversAllWithSymbolFallback) {
  ByteVector unicode_program = font_with_cmap({{3, 1, cmap_format4({{'A', 1}, {'B', 2}})}});
  SfntFont unicode = parse_ok(unicode_program);
  std::vector<char32_t> ab{'A', 'B'};
  std::vector<char32_t> abc{'A', 'B', 'C'};
  EXPECT_TRUE(charmap_covers_all(unicode, ab));
  EXPECT_FALSE(charmap_covers_all(unicode, abc));
  EXPECT_TRUE(charmap_covers_all(unicode, {}));

  ByteVector symbol_program = font_with_cmap({{3, 0, cmap_format4({{0xF041, 1}, {0xF042, 2}})}});
  SfntFont symbol = parse_ok(symbol_program);
  EXPECT_TRUE(charmap_covers_all(symbol, ab));
  std::vector<char32_t> beyond_latin1{0x141};  // U+F141 is not looked at above U+00FF
  ByteVector symbol_high_program = font_with_cmap({{3, 0, cmap_format4({{0xF141, 1}})}});
  SfntFont symbol_high = parse_ok(symbol_high_program);
  EXPECT_FALSE(charmap_covers_all(symbol_high, beyond_latin1));

  ByteVector none_program = build_sfnt({});
  SfntFont none = parse_ok(none_program);
  EXPECT_TRUE(charmap_covers_all(none, {}));
  EXPECT_FALSE(charmap_covers_all(none, ab));
}

TEST(Charmap, GlyphsIntoTakesTheFirstEntriesAndReplaces) {
  ByteVector font_program = font_with_cmap({{3, 1, cmap_format4({{'A', 1}, {'B', 0}, {'C', 3}, {'D', 4}})}});
  SfntFont font = parse_ok(font_program);
  std::map<char32_t, std::uint32_t> glyphs{{'A', 99}, {'Z', 26}};
  charmap_glyphs_into(font, glyphs, 3);
  EXPECT_EQ(glyphs, (std::map<char32_t, std::uint32_t>{{'A', 1}, {'C', 3}, {'Z', 26}}));
  charmap_glyphs_into(font, glyphs, 0);
  EXPECT_EQ(glyphs.size(), 3u);
}

TEST(Charmap, WalkOfDamagedFormat4StaysBoundedAndAscending) {
  // Two segments both covering 0x0000..0xFFFF: each character is visited once.
  ByteVector sub;
  put16(sub, 4), put16(sub, 32), put16(sub, 0), put16(sub, 4);
  put16(sub, 0), put16(sub, 0), put16(sub, 0);
  put16(sub, 0xFFFF), put16(sub, 0xFFFF), put16(sub, 0);  // ends, pad
  put16(sub, 0), put16(sub, 0);                           // starts
  put16(sub, 1), put16(sub, 2);                           // deltas
  put16(sub, 0), put16(sub, 0xFFF0);                      // range offsets (second points outside)
  ByteVector font_program = font_with_cmap({{3, 1, sub}});
  SfntFont font = parse_ok(font_program);
  std::size_t visits = 0;
  char32_t previous = 0;
  bool ascending = true;
  font.charmap()->walk([&](CharmapEntry e) {
    ascending = ascending && (visits == 0 || e.character > previous);
    previous = e.character;
    ++visits;
    return true;
  });
  EXPECT_EQ(visits, 0x10000u);
  EXPECT_TRUE(ascending);
}

TEST(Charmap, HugeFormat12GroupIsCutAtTheLastCodePoint) {
  ByteVector font_program = font_with_cmap({{3, 10, [] {
    ByteVector sub;
    put16(sub, 12), put16(sub, 0), put32(sub, 28), put32(sub, 0), put32(sub, 1000);  // count lies
    put32(sub, 0x10FFF0), put32(sub, 0xFFFFFFFF), put32(sub, 5);
    return sub;
  }()}});
  SfntFont font = parse_ok(font_program);
  std::size_t visits = 0;
  font.charmap()->walk([&](CharmapEntry) { return ++visits, true; });
  EXPECT_EQ(visits, 16u);
}

TEST(CidsWithOutlines, ReadsLocaInBothForms) {
  // Glyphs 0..3: glyph 1 and 3 have data, 0 and 2 are empty.
  ByteVector short_loca, long_loca;
  for (std::uint32_t offset : {0u, 0u, 20u, 20u, 40u}) {
    put16(short_loca, offset / 2);
    put32(long_loca, offset);
  }
  ByteVector cid_to_gid;
  for (std::uint32_t gid : {0u, 1u, 2u, 3u, 9u, 1u}) put16(cid_to_gid, gid);
  cid_to_gid.push_back(0x01);  // a stray odd byte is no CID
  const std::vector<std::uint32_t> expected{1, 3, 5};
  EXPECT_EQ(cids_with_outlines(cid_to_gid, short_loca, false), expected);
  EXPECT_EQ(cids_with_outlines(cid_to_gid, long_loca, true), expected);
  EXPECT_EQ(cids_with_outlines(cid_to_gid, long_loca, true, 100),
            (std::vector<std::uint32_t>{101, 103, 105}));
  EXPECT_EQ(cids_with_outlines(cid_to_gid, long_loca, true, 0xFFFE),
            (std::vector<std::uint32_t>{0xFFFF}));  // CIDs from 0x10000 on are dropped
  EXPECT_TRUE(cids_with_outlines(cid_to_gid, {}, true).empty());
}

TEST(LegacyThai, CodesSkipTheUnassignedCharacters) {
  EXPECT_EQ(legacy_thai_codes(270, 273),
            (std::vector<LegacyThaiCode>{{270, 0x0E39}, {271, 0x0E3A}, {272, 0x0E3F}, {273, 0x0E40}}));
  EXPECT_EQ(legacy_thai_codes(214, 214), (std::vector<LegacyThaiCode>{{214, 0x0E01}}));
  EXPECT_TRUE(legacy_thai_codes(5, 4).empty());
  // 0xCAD1 + 0xD2F is U+D800 and 0xD2D0 + 0xD2F is U+DFFF: surrogates get no code.
  auto around = legacy_thai_codes(0xCAD0, 0xD2D1);
  ASSERT_EQ(around.size(), 2u);
  EXPECT_EQ(around[0], (LegacyThaiCode{0xCAD0, 0xD7FF}));
  EXPECT_EQ(around[1], (LegacyThaiCode{0xD2D1, 0xE000}));
  EXPECT_EQ(legacy_thai_codes(0xFFFF, 0xFFFF).size(), 1u);  // no endless loop at the top
}

TEST(LegacyThai, MappingFitsLegacyLayout) {
  struct Case {
    CharmapEntry entry;
    bool fits;
  };
  const Case cases[] = {
      {{0x0E01, 214}, true},   // KO KAI at its legacy code
      {{0x0E3A, 271}, true},
      {{0x0E3F, 272}, true},   // BAHT after the unassigned gap
      {{0x0E5B, 300}, true},
      {{0x0E01, 215}, false},
      {{0x0E49, 350}, true},   // MAI THO with a shifted form
      {{0x0E0D, 342}, true},
      {{0x0E01, 342}, false},  // KO KAI has no shifted form
      {{0x0E49, 369}, false},
      {{'A', 65}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << static_cast<unsigned>(c.entry.character) << " " << std::dec << c.entry.glyph);
    std::vector<CharmapEntry> entries{{0x0E01, 214}, c.entry};
    auto first = first_non_legacy_thai_mapping(entries);
    EXPECT_EQ(first.has_value(), !c.fits);
    if (first) {
      EXPECT_EQ(*first, c.entry);
    }
  }
  EXPECT_FALSE(first_non_legacy_thai_mapping({}));
}

TEST(LegacyThai, RecognisesShiftedGlyphBlock) {
  auto charmap_of = [](const Mapping& m) {
    return font_with_cmap({{3, 1, cmap_format4(m)}});
  };
  ByteVector legacy = charmap_of({{'A', 342}, {0x0E01, 214}, {0x0E49, 350}});
  ByteVector plain = charmap_of({{'A', 342}, {0x0E01, 214}, {0x0E5C, 350}});
  EXPECT_TRUE(has_legacy_thai_glyphs(*parse_ok(legacy).charmap()));
  EXPECT_FALSE(has_legacy_thai_glyphs(*parse_ok(plain).charmap()));
  EXPECT_TRUE(is_mai_tho("\u0E49"));
  EXPECT_FALSE(is_mai_tho("\u0E49\u0E49"));
  EXPECT_FALSE(is_mai_tho(""));
}

TEST(TrueTypeLookups, InstalledDejaVuSans) {
  auto program = read_font_file(kDejaVuSans);
  if (!program) GTEST_SKIP() << "DejaVu Sans is not installed";
  SfntFont font = parse_ok(*program);
  EXPECT_EQ(font_name_string(font, 1), "DejaVu Sans");
  EXPECT_NE(font_name_text(font, 13).find("Bitstream"), std::string::npos);
  EXPECT_TRUE(charmap_has_glyph(font));
  std::vector<char32_t> text{'H', 0x05D0, 0x0627, 0x00E9};
  EXPECT_TRUE(charmap_covers_all(font, text));
  EXPECT_FALSE(has_legacy_thai_glyphs(*font.charmap()));
  EXPECT_EQ(font.units_per_em(), 2048);
}

}  // namespace
}  // namespace pdfdrell::fonts
