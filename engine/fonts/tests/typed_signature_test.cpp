#include "engine/fonts/plan/typed_signature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/fonts/detail/builtin_face_data.h"
#include "engine/fonts/detail/vertical_metrics.h"
#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts {
namespace {

struct Faces {
  ByteSpan handwriting = detail::builtin_face_bytes(detail::kDancingScriptFaceNumber);
  ByteSpan fallback = detail::builtin_face_bytes(detail::kInterFaceNumber);
  bool present() const { return !handwriting.empty() && !fallback.empty(); }
};

double upem(ByteSpan program) { return std::max<double>(SfntFont::parse(program)->units_per_em(), 1); }

std::uint32_t glyph_of(ByteSpan program, char32_t c) {
  return SfntFont::parse(program)->charmap()->glyph_of(c);
}

TEST(TypedSignature, LatinNamesUseTheHandwritingFace) {
  Faces faces;
  if (!faces.present()) GTEST_SKIP() << "this build lacks the signature faces";
  auto font = SfntFont::parse(faces.handwriting);
  double sum = 0;
  for (char c : std::string_view("Quib Rado")) sum += *font->advance_width(glyph_of(faces.handwriting, c));
  TypedSignature signature = typed_signature_outlines("Quib Rado");
  EXPECT_NEAR(signature.advance, sum / upem(faces.handwriting), 1e-12);
  EXPECT_FALSE(signature.contours.empty());
  detail::VerticalMetrics metrics = detail::vertical_metrics(*font);
  EXPECT_DOUBLE_EQ(signature.ascent, metrics.ascent / upem(faces.handwriting));
  EXPECT_DOUBLE_EQ(signature.descent, metrics.descent / upem(faces.handwriting));
  EXPECT_LT(signature.descent, 0);
  EXPECT_EQ(first_unsupported_signature_character("Quib Rado"), std::nullopt);
}

TEST(TypedSignature, MissingLettersComeFromTheFallbackFaceSheared) {
  Faces faces;
  if (!faces.present()) GTEST_SKIP() << "this build lacks the signature faces";
  char32_t letter = 0x0410;  // Cyrillic A
  if (glyph_of(faces.handwriting, letter) != 0 || glyph_of(faces.fallback, letter) == 0) {
    GTEST_SKIP() << "the faces do not split U+0410 as expected";
  }
  TypedSignature signature = typed_signature_outlines("\xD0\x90");
  auto reference = glyph_outline_from_bytes(faces.fallback, glyph_of(faces.fallback, letter));
  ASSERT_TRUE(reference);
  auto d = detail::vertical_metrics(*SfntFont::parse(faces.handwriting)).x_height;
  auto i = detail::vertical_metrics(*SfntFont::parse(faces.fallback)).x_height;
  ASSERT_TRUE(d && i);
  double ratio = std::clamp((*d / upem(faces.handwriting)) / (*i / upem(faces.fallback)), 0.5, 2.0);
  ASSERT_EQ(signature.contours.size(), reference->contours.size());
  for (std::size_t c = 0; c < signature.contours.size(); ++c) {
    ASSERT_EQ(signature.contours[c].size(), reference->contours[c].size());
    for (std::size_t p = 0; p < signature.contours[c].size(); ++p) {
      OutlinePoint want = reference->contours[c][p];
      double y = want.y * ratio;
      EXPECT_NEAR(signature.contours[c][p].y, y, 1e-9);
      EXPECT_NEAR(signature.contours[c][p].x, want.x * ratio + 0.21 * y, 1e-9);
    }
  }
  EXPECT_NEAR(signature.advance, reference->advance * ratio, 1e-12);
}

TEST(TypedSignature, LengthAndUnsupportedCharacters) {
  Faces faces;
  if (!faces.present()) GTEST_SKIP() << "this build lacks the signature faces";
  std::string ideograph = "\xE4\xB8\xAD";  // U+4E2D
  EXPECT_EQ(first_unsupported_signature_character("Ann " + ideograph + " Lee"), char32_t{0x4E2D});
  EXPECT_EQ(typed_signature_outlines("Ann" + ideograph).advance, typed_signature_outlines("Ann").advance);

  EXPECT_FALSE(typed_signature_outlines(std::string(256, 'a')).contours.empty());
  TypedSignature too_long = typed_signature_outlines(std::string(257, 'a'));
  EXPECT_TRUE(too_long.contours.empty());
  EXPECT_EQ(too_long.advance, 0);
  EXPECT_EQ(too_long.ascent, 0);

  TypedSignature blanks = typed_signature_outlines("   ");
  EXPECT_TRUE(blanks.contours.empty());
  EXPECT_GT(blanks.advance, 0);
  EXPECT_EQ(first_unsupported_signature_character(" \t\xE3\x80\x80"), std::nullopt);  // U+3000

  TypedSignature empty = typed_signature_outlines("");
  EXPECT_TRUE(empty.contours.empty());
  EXPECT_EQ(empty.advance, 0);
  EXPECT_GT(empty.ascent, 0);
}

}  // namespace
}  // namespace pdfdrell::fonts
