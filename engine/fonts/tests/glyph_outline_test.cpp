#include "engine/fonts/glyph_outline.h"

#include <gtest/gtest.h>
#include <hb.h>

#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(GlyphOutline, FlattensTheGlyphWithinItsExtents) {
  auto program = read_font_file(kDejaVuSans);
  if (!program) GTEST_SKIP() << kDejaVuSans << " is not installed";
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(program->data()),
                                   static_cast<unsigned>(program->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  double upem = hb_face_get_upem(face);
  for (char32_t c : {U'O', U'A', U'g', U'@', char32_t{0x05D0}}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    hb_codepoint_t glyph = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(font, c, &glyph));
    auto outline = glyph_outline_by_id(*program, glyph);
    ASSERT_TRUE(outline);
    EXPECT_DOUBLE_EQ(outline->advance, hb_font_get_glyph_h_advance(font, glyph) / upem);
    hb_glyph_extents_t extents;
    ASSERT_TRUE(hb_font_get_glyph_extents(font, glyph, &extents));
    // The points lie on the curves, so the box matches the ink box closely.
    double tolerance = 2 / upem;
    EXPECT_NEAR(outline->box.x_min, extents.x_bearing / upem, tolerance);
    EXPECT_NEAR(outline->box.y_max, extents.y_bearing / upem, tolerance);
    EXPECT_NEAR(outline->box.x_max, (extents.x_bearing + extents.width) / upem, tolerance);
    EXPECT_NEAR(outline->box.y_min, (extents.y_bearing + extents.height) / upem, tolerance);
    EXPECT_FALSE(outline->contours.empty());
    for (const auto& contour : outline->contours) EXPECT_GE(contour.size(), 2u);
    auto by_char = char_glyph_outline(*program, c);
    ASSERT_TRUE(by_char);
    EXPECT_EQ(by_char->contours, outline->contours);
  }
  // "O" has an outer and an inner contour.
  hb_codepoint_t o = 0;
  hb_font_get_nominal_glyph(font, 'O', &o);
  EXPECT_EQ(glyph_outline_by_id(*program, o)->contours.size(), 2u);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

TEST(GlyphOutline, AGlyphWithoutContoursSpansItsAdvance) {
  auto program = read_font_file(kDejaVuSans);
  if (!program) GTEST_SKIP() << kDejaVuSans << " is not installed";
  auto space = char_glyph_outline(*program, U' ');
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->contours.empty());
  EXPECT_GT(space->advance, 0);
  EXPECT_EQ(space->box, (GlyphBox{0, 0, space->advance, 0}));
}

TEST(GlyphOutline, RefusesGlyphsAndProgramsItCannotRead) {
  ByteVector font = synthetic_font({{'A', 1}});  // two glyphs, no outlines
  EXPECT_TRUE(glyph_outline_by_id(font, 1));
  EXPECT_DOUBLE_EQ(glyph_outline_by_id(font, 1)->advance, 0.5);
  EXPECT_FALSE(glyph_outline_by_id(font, 2));  // not below the glyph count
  EXPECT_FALSE(char_glyph_outline(font, 'B'));  // unmapped
  EXPECT_TRUE(char_glyph_outline(font, 'A'));

  ByteVector no_maxp = build_sfnt({{"cmap", cmap_table({{3, 1, cmap_format4({{'A', 1}})}})}});
  EXPECT_FALSE(glyph_outline_by_id(no_maxp, 0));
  EXPECT_FALSE(glyph_outline_by_id(ByteVector{1, 2, 3}, 0));
}

TEST(GlyphOutline, RefusesAdvancesBeyondTheirLimits) {
  // Glyph advances of 500 units in a 100-unit em are 5 em: an outline by id
  // (at most 8 em) but not a character's (at most 2 em).
  ByteVector wide = synthetic_font({{'A', 1}}, {}, 100);
  ASSERT_TRUE(glyph_outline_by_id(wide, 1));
  EXPECT_DOUBLE_EQ(glyph_outline_by_id(wide, 1)->advance, 5);
  EXPECT_FALSE(char_glyph_outline(wide, 'A'));
  ByteVector wider = synthetic_font({{'A', 1}}, {}, 50);  // 10 em
  EXPECT_FALSE(glyph_outline_by_id(wider, 1));
}

}  // namespace
}  // namespace pdfdrell::fonts
