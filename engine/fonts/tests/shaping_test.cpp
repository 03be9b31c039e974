#include "engine/fonts/shaping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fonts/detail/bidi_runs.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kGaruda[] = "/usr/share/fonts/truetype/tlwg/Garuda.ttf";

const std::string kKoKai = "\u0E01";
const std::string kMaiEk = "\u0E48";
const std::string kSaraAa = "\u0E32";

std::string shape_error(ByteSpan font, std::string_view text, bool full_face = false) {
  auto row = shape_text(font, text, full_face);
  if (row) return "shaped";
  return row.error();
}

std::vector<std::string> texts_of(const ShapedRow& row) {
  std::vector<std::string> texts;
  for (const ShapedGlyph& g : row.glyphs) texts.push_back(g.text);
  return texts;
}

void expect_x_ascending(const ShapedRow& row) {
  for (std::size_t i = 1; i < row.glyphs.size(); ++i) {
    EXPECT_LT(row.glyphs[i - 1].x, row.glyphs[i].x) << "glyph " << i;
  }
}

// ---- refusals, checked in the order the steps run ----

TEST(ShapeText, RowLimitsComeBeforeTheFont) {
  const ByteVector garbage(8, 0xAB);
  EXPECT_EQ(shape_error(garbage, std::string(kMaxShapedRowBytes + 1, 'a')),
            "shape one bounded text row at a time");
  EXPECT_EQ(shape_error(garbage, "line\n"), "shape one bounded text row at a time");
  EXPECT_EQ(shape_error(garbage, "a\rb"), "shape one bounded text row at a time");
  // The largest row passes the limit and reaches the font check.
  EXPECT_EQ(shape_error(garbage, std::string(kMaxShapedRowBytes, 'a')),
            "An offset was out of bounds");
}

TEST(ShapeText, EmptyTextNeverLooksAtTheFont) {
  auto row = shape_text(ByteVector{1, 2, 3}, "", false);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->glyphs.empty());
  EXPECT_EQ(row->advance, 0.0);
}

TEST(ShapeText, FontParserMessages) {
  ByteVector collection = latin1(std::string_view("ttcf\0\2\0\0\0\0\0\0", 12));
  EXPECT_EQ(shape_error(ByteVector(8, 0), "a"), "An offset was out of bounds");
  EXPECT_EQ(shape_error(collection, "a"), "Invalid sfnt version 0x74746366");
}

TEST(ShapeText, ThaiMarksNeedMarkPositioningUnlessFullFace) {
  ByteVector kern_only = synthetic_font(
      {{'a', 1}, {0x0E01, 2}, {0x0E32, 3}, {0x0E48, 4}},
      {{"GPOS", gpos_table({{"thai", LangSysSpec{0xFFFF, {0}}, std::nullopt}}, {"kern"})}});
  const std::string refusal =
      "the source subset has no Thai mark positioning (GPOS mark/mkmk); select its full font";
  EXPECT_EQ(shape_error(kern_only, kKoKai + kMaiEk), refusal);
  EXPECT_EQ(shape_error(kern_only, "\u0E33"), refusal);  // SARA AM carries a mark
  EXPECT_EQ(shape_error(kern_only, kKoKai + kMaiEk, true), "shaped");
  // Consonants and SARA AA need neither GPOS nor GSUB.
  ByteVector bare = synthetic_font({{0x0E01, 2}, {0x0E32, 3}});
  EXPECT_EQ(shape_error(bare, kKoKai + kSaraAa + kKoKai), "shaped");
}

TEST(ShapeText, ContextualScriptsNeedSubstitutionEvenForFullFaces) {
  ByteVector arabic_without_gsub = synthetic_font({{0x0628, 1}, {'a', 2}});
  const std::string refusal =
      "the source subset has no contextual substitution tables; select its full font";
  EXPECT_EQ(shape_error(arabic_without_gsub, "\u0628", true), refusal);
  EXPECT_EQ(shape_error(arabic_without_gsub, "a\u0628"), refusal);
  ByteVector tiny_gsub = synthetic_font({{0x0628, 1}}, {{"GSUB", ByteVector(9)}});
  EXPECT_EQ(shape_error(tiny_gsub, "\u0628"), refusal);
  ByteVector latin_hebrew = synthetic_font({{'a', 1}, {0x05D0, 2}});
  EXPECT_EQ(shape_error(latin_hebrew, "a\u05D0"), "shaped");
}

TEST(ShapeText, MissingGlyphNamesTheCharacter) {
  ByteVector latin = synthetic_font({{'a', 1}});
  EXPECT_EQ(shape_error(latin, "a" + kKoKai),
            "the full font lacks a required contextual glyph for \u0E01 (U+0E01); "
            "choose the complete source face");
  EXPECT_EQ(shape_error(latin, "a\U0001F600"),
            "the full font lacks a required contextual glyph for \U0001F600 (U+1F600); "
            "choose the complete source face");
  // A byte that starts no character is named as U+FFFD.
  EXPECT_EQ(shape_error(latin, "a\xFF"),
            "the full font lacks a required contextual glyph for \uFFFD (U+FFFD); "
            "choose the complete source face");
}

TEST(ShapeText, GlyphBudget) {
  ByteVector latin = synthetic_font({{'a', 1}});
  auto largest = shape_text(latin, std::string(kMaxShapedGlyphs - 1, 'a'), false);
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(largest->glyphs.size(), kMaxShapedGlyphs - 1);
  EXPECT_DOUBLE_EQ(largest->advance, (kMaxShapedGlyphs - 1) * 0.5);
  EXPECT_EQ(shape_error(latin, std::string(kMaxShapedGlyphs, 'a')),
            "shaped row exceeds its geometry budget");
}

TEST(ShapeText, PositionsInEmOfTheFontsUnits) {
  for (std::uint16_t units : {1000, 2048}) {
    SCOPED_TRACE(units);
    ByteVector font = synthetic_font({{'a', 1}, {'b', 2}}, {}, units);
    auto row = shape_text(font, "ab", false);
    ASSERT_TRUE(row) << row.error();
    ASSERT_EQ(row->glyphs.size(), 2u);
    EXPECT_EQ(row->glyphs[0].glyph_id, 1u);
    EXPECT_EQ(row->glyphs[1].glyph_id, 2u);
    EXPECT_DOUBLE_EQ(row->glyphs[1].x, 500.0 / units);
    EXPECT_DOUBLE_EQ(row->advance, 1000.0 / units);
    EXPECT_EQ(texts_of(*row), (std::vector<std::string>{"a", "b"}));
  }
}

// ---- mark positioning test ----

TEST(ThaiMarkPositioning, ScriptAndLanguageChoice) {
  struct Case {
    const char* what;
    std::vector<ScriptSpec> scripts;
    std::vector<std::string> features;
    bool expected;
  };
  const Case cases[] = {
      {"thai with mark", {{"thai", LangSysSpec{0xFFFF, {1}}, {}}}, {"kern", "mark"}, true},
      {"thai with mkmk", {{"thai", LangSysSpec{0xFFFF, {0}}, {}}}, {"mkmk"}, true},
      {"thai kern only, DFLT with mark: thai is chosen first",
       {{"DFLT", LangSysSpec{0xFFFF, {1}}, {}}, {"thai", LangSysSpec{0xFFFF, {0}}, {}}},
       {"kern", "mark"},
       false},
      {"no thai: DFLT", {{"latn", LangSysSpec{}, {}}, {"DFLT", LangSysSpec{0xFFFF, {0}}, {}}}, {"mark"}, true},
      {"no thai: dflt before latn",
       {{"latn", LangSysSpec{0xFFFF, {0}}, {}}, {"dflt", LangSysSpec{}, {}}},
       {"mark"},
       false},
      {"latn last", {{"latn", LangSysSpec{0xFFFF, {0}}, {}}}, {"mark"}, true},
      {"other scripts only", {{"cyrl", LangSysSpec{0xFFFF, {0}}, {}}}, {"mark"}, false},
      {"required feature", {{"thai", LangSysSpec{0, {}}, {}}}, {"mark"}, true},
      {"index past the feature count", {{"thai", LangSysSpec{3, {5}}, {}}}, {"mark"}, false},
      {"dflt language system before the default one",
       {{"thai", LangSysSpec{0xFFFF, {0}}, LangSysSpec{0xFFFF, {1}}}},
       {"mark", "kern"},
       false},
      {"dflt language system alone", {{"thai", std::nullopt, LangSysSpec{0xFFFF, {0}}}}, {"mark"}, true},
      {"no language system", {{"thai", std::nullopt, std::nullopt}}, {"mark"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteVector font = synthetic_font({{'a', 1}}, {{"GPOS", gpos_table(c.scripts, c.features)}});
    EXPECT_EQ(has_thai_mark_positioning(font), c.expected);
  }
}

TEST(ThaiMarkPositioning, DamagedOrMissingGpos) {
  EXPECT_FALSE(has_thai_mark_positioning(synthetic_font({{'a', 1}})));
  EXPECT_FALSE(has_thai_mark_positioning(synthetic_font({{'a', 1}}, {{"GPOS", ByteVector(9)}})));
  ByteVector gpos = gpos_table({{"thai", LangSysSpec{0xFFFF, {0}}, {}}}, {"mark"});
  ByteVector no_script_list = gpos;
  no_script_list[4] = no_script_list[5] = 0;
  EXPECT_FALSE(has_thai_mark_positioning(synthetic_font({{'a', 1}}, {{"GPOS", no_script_list}})));
  ByteVector feature_list_outside = gpos;
  feature_list_outside[6] = 0xFF;
  EXPECT_FALSE(has_thai_mark_positioning(synthetic_font({{'a', 1}}, {{"GPOS", feature_list_outside}})));
  ByteVector cut = gpos;
  cut.resize(30);  // the script table is cut off
  EXPECT_FALSE(has_thai_mark_positioning(synthetic_font({{'a', 1}}, {{"GPOS", cut}})));
  EXPECT_FALSE(has_thai_mark_positioning(ByteVector(4, 0)));
}

// ---- bidirectional analysis ----

TEST(Bidi, ParagraphLevelFromTheFirstStrongCharacter) {
  struct Case {
    std::string_view text;
    int level;
  };
  constexpr Case kCases[] = {
      {"", 0},
      {"123 !", 0},
      {"abc \u05E9", 0},
      {"\u05E9 abc", 1},
      {"123 \u0633", 1},                   // Arabic letter (AL)
      {"\u2067abc\u2069\u05E9", 1},        // the isolate's contents do not count
      {"\u2068\u2067x\u2069\u05E9\u2069a", 0},  // nested isolates: only 'a' is outside
      {"\u2029\u05E9", 0},                 // a paragraph separator ends the search
  };
  for (auto [text, level] : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(detail::paragraph_level(text), level);
  }
}

TEST(Bidi, VisualRunsOfAMixedRow) {
  std::string text = "ab \u05E9\u05DC 12 cd";
  auto runs = detail::visual_runs(text);
  // Hebrew, the blank behind it and the number form one right-to-left stretch
  // whose number stays left to right: "ab ", "12", Hebrew and blank, " cd".
  ASSERT_EQ(runs.size(), 4u);
  auto run_text = [&](const detail::BidiRun& r) { return text.substr(r.begin, r.end - r.begin); };
  EXPECT_EQ(run_text(runs[0]), "ab ");
  EXPECT_EQ(run_text(runs[1]), "12");
  EXPECT_EQ(run_text(runs[2]), "\u05E9\u05DC ");
  EXPECT_EQ(run_text(runs[3]), " cd");
  EXPECT_FALSE(runs[0].right_to_left);
  EXPECT_FALSE(runs[1].right_to_left);
  EXPECT_TRUE(runs[2].right_to_left);
  EXPECT_FALSE(runs[3].right_to_left);
}

TEST(Bidi, MalformedBytesKeepTheirPlace) {
  std::string text = "a\xFF\xC3\U0001F600\u05E9";
  auto runs = detail::visual_runs(text);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].begin, 0u);
  EXPECT_EQ(runs[0].end, text.size() - 2);
  EXPECT_EQ(runs[1].begin, text.size() - 2);
  EXPECT_EQ(runs[1].end, text.size());
}

// ---- real faces of this machine ----

class InstalledFace : public ::testing::Test {
 protected:
  void load(const char* path) {
    auto program = read_font_file(path);
    if (!program) GTEST_SKIP() << path << " is not installed";
    program_ = std::move(*program);
  }
  ShapedRow shape(std::string_view text, bool full_face = false) {
    auto row = shape_text(program_, text, full_face);
    if (!row) {
      ADD_FAILURE() << row.error();
      return {};
    }
    return *row;
  }
  ByteVector program_;
};

TEST_F(InstalledFace, LatinLigatureCarriesBothCharacters) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  ShapedRow row = shape("office");
  EXPECT_EQ(texts_of(row), (std::vector<std::string>{"o", "ffi", "c", "e"}));
  expect_x_ascending(row);
}

TEST_F(InstalledFace, LatinKerningMovesThePen) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  double a_alone = shape("A").advance;
  ShapedRow av = shape("AV");
  ASSERT_EQ(av.glyphs.size(), 2u);
  EXPECT_LT(av.glyphs[1].x, a_alone);  // the pair is kerned closer
  EXPECT_NEAR(av.advance, av.glyphs[1].x + shape("V").advance, 1e-9);
}

TEST_F(InstalledFace, BaseAndMarkShareOneCluster) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  ShapedRow row = shape("q\u0323");
  ASSERT_EQ(row.glyphs.size(), 2u);
  EXPECT_EQ(row.glyphs[0].text, "q\u0323");
  EXPECT_EQ(row.glyphs[1].text, "");
  EXPECT_NE(row.glyphs[1].y, 0.0);  // the dot below is placed by GPOS
}

TEST_F(InstalledFace, ArabicLettersJoin) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  std::uint32_t isolated = shape("\u0628").glyphs.at(0).glyph_id;
  ShapedRow pair = shape("\u0628\u0628");
  ASSERT_EQ(pair.glyphs.size(), 2u);
  // Visual order: the final form on the left, the initial form on the right.
  EXPECT_NE(pair.glyphs[0].glyph_id, isolated);
  EXPECT_NE(pair.glyphs[1].glyph_id, isolated);
  EXPECT_NE(pair.glyphs[0].glyph_id, pair.glyphs[1].glyph_id);
  EXPECT_EQ(texts_of(pair), (std::vector<std::string>{"\u0628", "\u0628"}));
  expect_x_ascending(pair);

  // Lam and alef become one ligature glyph carrying both letters.
  ShapedRow salam = shape("\u0633\u0644\u0627\u0645");
  EXPECT_EQ(texts_of(salam), (std::vector<std::string>{"\u0645", "\u0644\u0627", "\u0633"}));
}

TEST_F(InstalledFace, ArabicFirstMakesTheRowRightToLeft) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  ShapedRow row = shape("\u0633\u0644\u0627\u0645!");
  ASSERT_FALSE(row.glyphs.empty());
  EXPECT_EQ(row.glyphs.front().text, "!");  // the neutral end goes to the left
  ShapedRow latin_first = shape("\u0633\u0644\u0627\u0645 abc");
  EXPECT_EQ(latin_first.glyphs.front().text, "a");
}

TEST_F(InstalledFace, HebrewRightToLeftKeepsNumbersLeftToRight) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  ShapedRow row = shape("\u05E9\u05DC\u05D5\u05DD 123");
  EXPECT_EQ(texts_of(row), (std::vector<std::string>{"1", "2", "3", " ", "\u05DD", "\u05D5",
                                                     "\u05DC", "\u05E9"}));
  expect_x_ascending(row);
}

TEST_F(InstalledFace, MixedRowInVisualOrder) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  ShapedRow row = shape("abc \u05E9\u05DC\u05D5\u05DD def");
  EXPECT_EQ(texts_of(row), (std::vector<std::string>{"a", "b", "c", " ", "\u05DD", "\u05D5",
                                                     "\u05DC", "\u05E9", " ", "d", "e", "f"}));
  expect_x_ascending(row);
  double sum = 0;
  for (const char* part : {"abc ", "\u05E9\u05DC\u05D5\u05DD", " def"}) sum += shape(part).advance;
  EXPECT_NEAR(row.advance, sum, 1e-9);
}

TEST_F(InstalledFace, ThaiConsonantMissingFromALatinFace) {
  load(kDejaVuSans);
  if (IsSkipped()) return;
  EXPECT_EQ(shape_error(program_, "a" + kKoKai),
            "the full font lacks a required contextual glyph for \u0E01 (U+0E01); "
            "choose the complete source face");
  EXPECT_FALSE(has_thai_mark_positioning(program_));
}

TEST_F(InstalledFace, ThaiFaceWithMarkPositioning) {
  load(kGaruda);
  if (IsSkipped()) return;
  EXPECT_TRUE(has_thai_mark_positioning(program_));
  ShapedRow row = shape(kKoKai + "\u0E35" + kMaiEk);  // KO KAI, SARA II, MAI EK
  ASSERT_EQ(row.glyphs.size(), 3u);
  EXPECT_EQ(row.glyphs[0].text, kKoKai + "\u0E35" + kMaiEk);
  EXPECT_EQ(row.glyphs[1].text, "");
  EXPECT_EQ(row.glyphs[2].text, "");
}

}  // namespace
}  // namespace pdfdrell::fonts
