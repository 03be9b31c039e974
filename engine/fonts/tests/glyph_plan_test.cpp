#include "engine/fonts/glyph_plan.h"

#include <gtest/gtest.h>

#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

GlyphOutline outline() {
  GlyphOutline o;
  o.advance = 0.5;
  return o;
}

TEST(GlyphPlan, PacksAFaceIntoFontsOf240) {
  GlyphPlan plan;
  for (std::uint32_t i = 1; i <= 240; ++i) {
    EXPECT_EQ(plan.add_glyph("Noto", 0x4E00 + i, outline()), (PlannedCode{0, i}));
  }
  EXPECT_EQ(plan.add_glyph("Noto", 0x5000, outline()), (PlannedCode{1, 1}));
  EXPECT_EQ(plan.fonts()[0].glyphs.size(), 240u);
  EXPECT_EQ(plan.fonts()[0].glyphs[239].character, char32_t{0x4E00 + 240});
}

TEST(GlyphPlan, FacesTakeTheLatestFontWithRoom) {
  GlyphPlan plan;
  EXPECT_EQ(plan.add_glyph("A", 'a', outline()), (PlannedCode{0, 1}));
  EXPECT_EQ(plan.add_glyph("B", 'b', outline()), (PlannedCode{1, 1}));
  EXPECT_EQ(plan.add_glyph("A", 'c', outline()), (PlannedCode{0, 2}));
  EXPECT_EQ(plan.add_glyph("B", 'd', outline()), (PlannedCode{1, 2}));
}

TEST(GlyphPlan, TenFontsAtMost) {
  GlyphPlan plan;
  for (int f = 0; f < 10; ++f) plan.add_glyph("F" + std::to_string(f), 'x', outline());
  EXPECT_EQ(plan.font_for_face("new"), (std::pair<bool, std::size_t>{false, 10}));
  EXPECT_EQ(plan.add_glyph("new", 'y', outline()), std::nullopt);
  EXPECT_EQ(plan.add_glyph("F3", 'y', outline()), (PlannedCode{3, 2}));
  EXPECT_EQ(plan.fonts().size(), 10u);
}

TEST(GlyphPlan, FallbackQuestionMark) {
  ByteVector with_question = glyf_font({{}, {500, {square(0, 0, 100)}}}, {{'?', 1}});
  ByteVector without = synthetic_font({{'A', 1}});
  GlyphPlan plan;
  plan.add_glyph("A", 'a', outline());
  // No "?" anywhere yet: one is taken from the program and added.
  EXPECT_EQ(plan.fallback_glyph("A", with_question, false, 0), (PlannedCode{0, 2}));
  // Now found in the preferred font, or in the face's font.
  EXPECT_EQ(plan.fallback_glyph("B", without, true, 0), (PlannedCode{0, 2}));
  EXPECT_EQ(plan.fallback_glyph("A", without, false, 0), (PlannedCode{0, 2}));
  // A face whose program has no "?" gives none.
  EXPECT_EQ(plan.fallback_glyph("C", without, true, 7), std::nullopt);
  EXPECT_EQ(plan.fonts().size(), 1u);  // no empty font is left for "C"
}

}  // namespace
}  // namespace pdfdrell::fonts
