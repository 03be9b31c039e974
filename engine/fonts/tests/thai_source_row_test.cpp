#include "engine/fonts/thai_source_row.h"

#include <gtest/gtest.h>

#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

// A font with the Thai consonants and marks and every legacy form at
// U+F700 to U+F71A except those left out; glyph g shows with code 0x0100 + g.
struct LegacyFont {
  ByteVector program;
  std::map<std::uint32_t, std::uint16_t> codes;
};

LegacyFont legacy_font(std::vector<char32_t> left_out = {}) {
  Mapping mapping;
  std::uint16_t glyph = 1;
  mapping.push_back({U' ', glyph++});
  for (char32_t c = 0x0E01; c <= 0x0E4E; ++c) mapping.push_back({c, glyph++});
  for (char32_t c = 0xF700; c <= 0xF71A; ++c) {
    if (std::find(left_out.begin(), left_out.end(), c) == left_out.end()) mapping.push_back({c, glyph++});
  }
  LegacyFont font{synthetic_font(mapping), {}};
  for (std::uint32_t g = 0; g < glyph; ++g) font.codes[g] = static_cast<std::uint16_t>(0x0100 + g);
  return font;
}

std::string error_of(const LegacyFont& legacy, std::string_view row, bool opentype = false) {
  ThaiSourceFont font{legacy.program, legacy.codes, 0.25, opentype};
  auto result = shape_thai_source_row(font, row);
  return result ? "ok" : result.error();
}

std::string mark_message(std::string_view mark, std::string_view code) {
  return "the Thai subset lacks a required contextual mark for " + std::string(mark) + " (U+" +
         std::string(code) + "); load the complete original face or explicitly select a "
                             "replacement font";
}

TEST(ThaiSourceRow, LegacyFontsNeedTheirContextualForms) {
  struct Case {
    std::string row;
    char32_t form;  // the form the row needs
    std::string mark;
    std::string code;
  };
  const Case kCases[] = {
      {"\u0E01\u0E48", 0xF70A, "\u0E48", "0E48"},        // KO KAI, MAI EK
      {"\u0E1B\u0E34", 0xF701, "\u0E34", "0E34"},        // PO PLA, SARA I
      {"\u0E1B\u0E48", 0xF705, "\u0E48", "0E48"},        // PO PLA, MAI EK
      {"\u0E1B\u0E48\u0E33", 0xF713, "\u0E48", "0E48"},  // ... with SARA AM after
      {"\u0E1B\u0E34\u0E49", 0xF714, "\u0E49", "0E49"},  // above mark, then MAI THO
      {"\u0E10\u0E38", 0xF700, "\u0E38", "0E38"},        // THO THAN, SARA U
      {"\u0E0E\u0E38", 0xF718, "\u0E38", "0E38"},        // DO CHADA, SARA U
      {"\u0E0D\u0E39", 0xF70F, "\u0E39", "0E39"},        // YO YING, SARA UU
      {"\u0E1F\u0E31", 0xF710, "\u0E31", "0E31"},        // FO FAN, MAI HAN-AKAT
      {"\u0E1D\u0E33", 0xF711, "\u0E33", "0E33"},        // FO FA, SARA AM
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code + " " + c.row);
    EXPECT_EQ(error_of(legacy_font({c.form}), c.row), mark_message(c.mark, c.code));
    EXPECT_EQ(error_of(legacy_font(), c.row), "ok");
  }
  // Rows that need no form at all.
  for (std::string row : {"\u0E01\u0E48\u0E33", "\u0E01\u0E34\u0E48", "\u0E01\u0E38", "\u0E1B\u0E32", "\u0E01 \u0E02"}) {
    SCOPED_TRACE(row);
    std::vector<char32_t> all;
    for (char32_t f = 0xF700; f <= 0xF71A; ++f) all.push_back(f);
    EXPECT_EQ(error_of(legacy_font(all), row), "ok");
  }
}

TEST(ThaiSourceRow, OpenTypeFontsSkipTheFormCheck) {
  LegacyFont font = legacy_font({0xF70A});
  // Without GPOS the shaper's own subset check refuses the marks.
  EXPECT_EQ(error_of(font, "\u0E01\u0E48", true),
            "the source subset has no Thai mark positioning (GPOS mark/mkmk); select its full font");
  EXPECT_EQ(error_of(font, "\u0E01\u0E02", true), "ok");
}

TEST(ThaiSourceRow, WordsAndSpacesAreLaidOutInTurn) {
  LegacyFont legacy = legacy_font();
  ThaiSourceFont font{legacy.program, legacy.codes, 0.25, false};
  auto row = shape_thai_source_row(font, "\u0E01\u0E02 \u0E01\u0E04");
  ASSERT_TRUE(row) << row.error();
  ASSERT_EQ(row->glyphs.size(), 5u);
  EXPECT_DOUBLE_EQ(row->glyphs[0].x, 0);
  EXPECT_DOUBLE_EQ(row->glyphs[1].x, 0.5);
  EXPECT_EQ(row->glyphs[2].glyph_id, 0u);
  EXPECT_EQ(row->glyphs[2].text, " ");
  EXPECT_DOUBLE_EQ(row->glyphs[2].x, 1);
  EXPECT_DOUBLE_EQ(row->glyphs[3].x, 1.25);
  EXPECT_DOUBLE_EQ(row->glyphs[4].x, 1.75);
  EXPECT_DOUBLE_EQ(row->advance, 2.25);
  EXPECT_EQ(row->codes[2], "");
  std::uint32_t ko_kai = row->glyphs[0].glyph_id;
  EXPECT_EQ(row->codes[0], std::string({1, static_cast<char>(ko_kai)}));

  auto leading = shape_thai_source_row(font, "  \u0E01");
  ASSERT_TRUE(leading);
  ASSERT_EQ(leading->glyphs.size(), 3u);
  EXPECT_DOUBLE_EQ(leading->glyphs[0].x, 0);
  EXPECT_DOUBLE_EQ(leading->glyphs[1].x, 0.25);
  EXPECT_DOUBLE_EQ(leading->glyphs[2].x, 0.5);
}

TEST(ThaiSourceRow, Refusals) {
  LegacyFont legacy = legacy_font();
  ThaiSourceFont no_codes{legacy.program, std::nullopt, 0.25, false};
  EXPECT_EQ(shape_thai_source_row(no_codes, "\u0E01").error(),
            "the Thai subset lacks a required contextual glyph; load the complete original face");
  ThaiSourceFont garbage{ByteSpan(), std::nullopt, 0.25, false};
  EXPECT_EQ(shape_thai_source_row(garbage, "a\nb").error(),
            "shape one bounded Thai source row at a time");
  EXPECT_EQ(shape_thai_source_row(garbage, std::string(262145, 'a')).error(),
            "shape one bounded Thai source row at a time");
  EXPECT_EQ(shape_thai_source_row(garbage, "\u0E01").error(), "An offset was out of bounds");
  ThaiSourceFont infinite{legacy.program, legacy.codes, std::numeric_limits<double>::infinity(), false};
  EXPECT_EQ(shape_thai_source_row(infinite, "\u0E01 ").error(),
            "Thai source row exceeds the shaping budget");
}

}  // namespace
}  // namespace pdfdrell::fonts
