#include "engine/fonts/appearance_text.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "engine/fonts/builtin_face.h"
#include "engine/fonts/detail/builtin_face_data.h"

namespace pdfdrell::fonts {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapHelveticaLines, BreaksParagraphsAtEveryLineEnd) {
  struct Case {
    std::string_view text;
    Lines lines;
  };
  const Case kCases[] = {
      {"", {""}},
      {"abc\n", {"abc", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\rb\r", {"a", "b", ""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrap_helvetica_lines(c.text, 10, 1000), c.lines);
  }
}

TEST(WrapHelveticaLines, BreaksAtBlanksAndCutsOnlyWordsTooWideForALine) {
  // Widths at size 10: a, b, d 5.56, c 5, blank 2.78; Thai characters measure
  // as "?" (5.56).
  struct Case {
    std::string_view text;
    double max_width;
    Lines lines;
  };
  const Case kCases[] = {
      {"aaaaaa bb cccc ddd", 50, {"aaaaaa bb", "cccc ddd"}},
      {"aaaaaaaaaa", 50, {"aaaaaaaa", "aa"}},
      {"x aaaaaaaaaa", 50, {"x", "aaaaaaaa", "aa"}},
      // A line of blanks that a long word ends is dropped, not kept.
      {"   aaaaaaaaaa", 50, {"aaaaaaaa", "aa"}},
      // Consecutive blanks keep their empty words.
      {"a  b", 50, {"a  b"}},
      // A Thai consonant keeps its above vowel.
      {"\u0E01\u0E34\u0E01\u0E34\u0E01\u0E34", 20,
       {"\u0E01\u0E34", "\u0E01\u0E34", "\u0E01\u0E34"}},
      // One piece wider than the line stands alone.
      {"ab", 3, {"a", "b"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrap_helvetica_lines(c.text, 10, c.max_width), c.lines);
  }
}

TEST(WrapHelveticaLines, AWidthEqualToTheMaximumFits) {
  // At size 1000 the widths are whole: a = 556, blank = 278.
  EXPECT_EQ(wrap_helvetica_lines("a a", 1000, 1390), Lines{"a a"});
  EXPECT_EQ(wrap_helvetica_lines("a a", 1000, 1389), (Lines{"a", "a"}));
  EXPECT_EQ(wrap_helvetica_lines("aa", 1000, 1112), Lines{"aa"});
}

TEST(EstimatedTextWidth, CountsWideAndHalfwidthForms) {
  struct Case {
    std::string_view text;
    double width;
  };
  const Case kCases[] = {
      {"\u6F22\u5B57", 20},
      {"\uFF71\uFF72", 10},
      {"AB", 13.34},
      {"\t", 2.78},
      {"\u0416", 5.56},
      {"\U00020000", 10},
      {"", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(estimated_text_width(c.text, 10), c.width, 1e-9);
  }
}

TEST(UnicodeCMapForm, ReadsTheFormFromTheNamePieces) {
  struct Case {
    std::string_view name;
    std::optional<UnicodeCMapForm> form;
  };
  const Case kCases[] = {
      {"UniJIS-UCS2-H", UnicodeCMapForm::Ucs2},
      {"UniGB-UTF16-H", UnicodeCMapForm::Utf16},
      {"UniKS-UTF8-H", UnicodeCMapForm::Utf8},
      {"UniJIS-UTF32-H", UnicodeCMapForm::Utf32},
      {"UniJIS-UCS2-HW-H", UnicodeCMapForm::Ucs2},
      {"UniJIS-UCS2-V", std::nullopt},
      {"Identity-H", std::nullopt},
      {"UniJIS-X-H", std::nullopt},
      {"Uni-H", std::nullopt},
      {"UniJIS-UCS2-\xFF-H", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicode_cmap_form(c.name), c.form);
  }
}

TEST(EncodeCMapText, WritesEachForm) {
  struct Case {
    UnicodeCMapForm form;
    std::string_view text;
    ByteVector bytes;
  };
  const Case kCases[] = {
      {UnicodeCMapForm::Utf16, "\U0001F600", {0xD8, 0x3D, 0xDE, 0x00}},
      {UnicodeCMapForm::Utf32, "\U0001F600", {0x00, 0x01, 0xF6, 0x00}},
      {UnicodeCMapForm::Utf8, "\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
      {UnicodeCMapForm::Ucs2, "\U0001F600", {0x00, 0x3F}},
      {UnicodeCMapForm::Ucs2, "A\t\u6F22", {0x00, 0x41, 0x00, 0x20, 0x6F, 0x22}},
      {UnicodeCMapForm::Utf8, "\t", {0x20}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(encode_cmap_text(c.form, c.text), c.bytes);
  }
}

// HarfBuzz reads the same face's metrics on its own: the two must agree.
TEST(InterTextWidth, AddsTheNominalGlyphAdvances) {
  ByteSpan inter = detail::builtin_face_bytes(detail::kInterFaceNumber);
  if (inter.empty()) GTEST_SKIP() << "this build has no Inter face";
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(inter.data()),
                                   static_cast<unsigned>(inter.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  double upem = hb_face_get_upem(face);
  double expected = 0;
  for (char32_t c : std::u32string_view(U"Signed by Zoë")) {
    hb_codepoint_t glyph = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(font, c, &glyph));
    expected += hb_font_get_glyph_h_advance(font, glyph) * 12 / upem;
  }
  EXPECT_NEAR(inter_text_width("Signed by Zo\xC3\xAB", 12), expected, 1e-9);
  // Characters the face lacks add nothing.
  EXPECT_NEAR(inter_text_width("Signed by Zo\xC3\xAB\xE0\xB8\x81", 12), expected, 1e-9);
  EXPECT_EQ(inter_text_width("", 12), 0);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

}  // namespace
}  // namespace pdfdrell::fonts
