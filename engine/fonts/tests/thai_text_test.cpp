#include "engine/fonts/thai_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fonts/detail/thai_shaping.h"

namespace pdfdrell::fonts {
namespace {

const std::string kKoKai = "\u0E01";
const std::string kKhoKhai = "\u0E02";
const std::string kSaraIi = "\u0E35";
const std::string kSaraU = "\u0E38";
const std::string kMaiEk = "\u0E48";

// Every shaped run becomes one cluster of glyph 7 per character, 0.5 em wide;
// `failure` makes every Thai run fail instead.
detail::ThaiShaping fake_shaping(std::optional<ThaiShapeError> failure = std::nullopt,
                                 bool contours = true) {
  detail::ThaiShaping shaping;
  shaping.shape = [failure](std::string_view run)
      -> Expected<std::vector<ShapedCluster>, ThaiShapeError> {
    if (failure) return make_unexpected(*failure);
    return std::vector<ShapedCluster>{{{{7, 0, 0}}, std::string(run), 0.5, 2}};
  };
  shaping.outline = [contours](std::uint8_t, std::uint32_t) {
    GlyphOutline outline;
    outline.advance = 0.5;
    if (contours) {
      outline.contours = {{{0, -0.1}, {0.5, -0.1}, {0.5, 0.6}}};
      outline.box = {0, -0.1, 0.5, 0.6};
    }
    return std::optional<GlyphOutline>(outline);
  };
  return shaping;
}

bool thai_face_present() { return builtin_face_program(2).has_value(); }

TEST(ThaiText, CutsTextIntoPlainAndShapedRuns) {
  auto shaping = fake_shaping();
  auto latin = detail::shape_thai_text(shaping, "word");
  ASSERT_TRUE(latin);
  EXPECT_EQ(*latin, std::vector<ThaiRun>{ThaiRun::plain("word")});

  auto mixed = detail::shape_thai_text(shaping, "ab" + kKoKai + kKhoKhai + "def");
  ASSERT_TRUE(mixed);
  ASSERT_EQ(mixed->size(), 3u);
  EXPECT_EQ((*mixed)[0], ThaiRun::plain("ab"));
  EXPECT_EQ((*mixed)[1].kind, ThaiRun::Kind::Shaped);
  EXPECT_EQ((*mixed)[1].clusters[0].text, kKoKai + kKhoKhai);
  EXPECT_EQ((*mixed)[2], ThaiRun::plain("def"));

  auto empty = detail::shape_thai_text(shaping, "");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ThaiText, WithoutTheFaceEveryThaiCheckRefuses) {
  auto shaping = fake_shaping(ThaiShapeError::NoFace);
  EXPECT_EQ(detail::check_thai_text(shaping, kKoKai + kSaraIi),
            "Thai text needs a Thai font, and this build has none; rebuild with "
            "DRELL_FONTS_DIR pointing to a drell-fonts checkout with a Thai face");
  EXPECT_EQ(detail::check_thai_text(shaping, "Latin"), std::nullopt);
  EXPECT_EQ(detail::first_undrawable_character(shaping, "a" + kKoKai), char32_t{0x0E01});
  EXPECT_EQ(detail::first_undrawable_character(shaping, "a\xD0\x96" + kKoKai), char32_t{0x0416});
  EXPECT_EQ(detail::thai_text_extent(shaping, kKoKai), std::nullopt);
  EXPECT_EQ(detail::shape_thai_text(shaping, "ab" + kKoKai).error(), ThaiShapeError::NoFace);
}

TEST(ThaiText, ChecksLineByLineAndNamesTheFailingLine) {
  auto shaping = fake_shaping(ThaiShapeError::CannotShow);
  // Latin line, the empty line between CR and LF, then the Thai line.
  EXPECT_EQ(detail::check_thai_text(shaping, "Latin\r\nx " + kKoKai),
            "the Thai font can't show \"x " + kKoKai + "\"");
  EXPECT_EQ(thai_error_text(ThaiShapeError::TooComplex, "x"),
            "the Thai glyphs are too complex; use shorter text");
}

TEST(ThaiText, FirstUndrawableCharacter) {
  auto shaping = fake_shaping();
  struct Case {
    std::string text;
    std::optional<char32_t> whole;
    std::optional<char32_t> by_line;
  };
  const Case kCases[] = {
      {"two\twords", std::nullopt, std::nullopt},
      {"a\nb", char32_t{'\n'}, std::nullopt},
      {"\xD0\x96\xD1\x83\xD0\xBA", char32_t{0x0416}, char32_t{0x0416}},
      {kKoKai + " \xE2\x86\x92", char32_t{0x2192}, char32_t{0x2192}},
      {kKoKai + kMaiEk, std::nullopt, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detail::first_undrawable_character(shaping, c.text), c.whole);
    EXPECT_EQ(detail::first_undrawable_character_by_line(shaping, c.text), c.by_line);
  }
}

TEST(ThaiText, ExtentNeedsGlyphsWithContours) {
  EXPECT_EQ(detail::thai_text_extent(fake_shaping(), "a" + kKoKai),
            (std::pair<double, double>{-0.1, 0.6}));
  EXPECT_EQ(detail::thai_text_extent(fake_shaping(), "abc"), std::nullopt);
  EXPECT_EQ(detail::thai_text_extent(fake_shaping(std::nullopt, false), kKoKai), std::nullopt);
}

TEST(BuiltinThaiFace, ShapesClustersThatCoverTheText) {
  if (!thai_face_present()) GTEST_SKIP() << "this build has no Thai face";
  std::string word = kKoKai + kSaraIi + kMaiEk + kKhoKhai + kSaraU;
  auto clusters = shape_with_builtin_face(word, 0, 2);
  ASSERT_TRUE(clusters);
  std::string joined;
  double pen = 0;
  for (const ShapedCluster& cluster : *clusters) {
    EXPECT_EQ(cluster.face, 2);
    EXPECT_FALSE(cluster.glyphs.empty());
    joined += cluster.text;
    pen += cluster.advance;
  }
  EXPECT_EQ(joined, word);
  EXPECT_GT(pen, 0.5);
  EXPECT_LT(pen, 3);
  // The marks of the first consonant travel in its cluster.
  EXPECT_EQ((*clusters)[0].text, kKoKai + kSaraIi + kMaiEk);
  EXPECT_GE((*clusters)[0].glyphs.size(), 3u);
}

TEST(BuiltinThaiFace, RefusesWhatTheFaceCannotShow) {
  if (!thai_face_present()) GTEST_SKIP() << "this build has no Thai face";
  // U+0E5C is unassigned: the face has no glyph for it.
  EXPECT_EQ(shape_with_builtin_face("\u0E5C", 0, 2).error(), ThaiShapeError::CannotShow);
  EXPECT_EQ(check_thai_text("ok\n" + kKoKai + "\u0E5C"),
            "the Thai font can't show \"" + kKoKai + "\u0E5C\"");
  EXPECT_EQ(first_undrawable_character("a" + kKoKai + "\u0E5C"), char32_t{0x0E01});
  EXPECT_EQ(shape_with_builtin_face("x", 0, 7).error(), ThaiShapeError::NoFace);
}

TEST(BuiltinThaiFace, ExtentReachesAboveAndBelowTheBaseline) {
  if (!thai_face_present()) GTEST_SKIP() << "this build has no Thai face";
  auto plain = thai_text_extent(kKoKai);
  auto marked = thai_text_extent(kKoKai + kSaraIi + kMaiEk);
  auto below = thai_text_extent(kKoKai + kSaraU);
  ASSERT_TRUE(plain && marked && below);
  EXPECT_GT(marked->second, plain->second);  // the marks stand above the consonant
  EXPECT_LT(below->first, plain->first);     // SARA U hangs below it
  EXPECT_LT(below->first, 0);
  EXPECT_EQ(thai_text_extent("Latin only"), std::nullopt);
  EXPECT_EQ(check_thai_text("Latin\r\n" + kKoKai + kSaraIi), std::nullopt);
}

TEST(BuiltinThaiFace, ABuildWithoutTheFaceSaysSo) {
  if (thai_face_present()) GTEST_SKIP() << "this build has a Thai face";
  EXPECT_EQ(check_thai_text(kKoKai), thai_error_text(ThaiShapeError::NoFace, kKoKai));
  EXPECT_EQ(first_undrawable_character("a" + kKoKai), char32_t{0x0E01});
  EXPECT_EQ(thai_text_extent(kKoKai), std::nullopt);
}

}  // namespace
}  // namespace pdfdrell::fonts
