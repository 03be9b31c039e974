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
  auto font = OutlineFont::open(*program);
  ASSERT_TRUE(font);
  hb_font_t* hb = font->hb_font();
  double upem = font->units_per_em();
  for (char32_t c : {U'O', U'A', U'g', U'@', char32_t{0x05D0}}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    hb_codepoint_t glyph = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(hb, c, &glyph));
    auto outline = glyph_outline_by_id(*font, glyph);
    ASSERT_TRUE(outline);
    EXPECT_DOUBLE_EQ(outline->advance, hb_font_get_glyph_h_advance(hb, glyph) / upem);
    hb_glyph_extents_t extents;
    ASSERT_TRUE(hb_font_get_glyph_extents(hb, glyph, &extents));
    // Extreme points are on-curve points in a well-made font, so the box of
    // the flattened points matches the ink box.
    double tolerance = 2 / upem;
    EXPECT_NEAR(outline->box.x_min, extents.x_bearing / upem, tolerance);
    EXPECT_NEAR(outline->box.y_max, extents.y_bearing / upem, tolerance);
    EXPECT_NEAR(outline->box.x_max, (extents.x_bearing + extents.width) / upem, tolerance);
    EXPECT_NEAR(outline->box.y_min, (extents.y_bearing + extents.height) / upem, tolerance);
    ASSERT_FALSE(outline->contours.empty());
    for (const auto& contour : outline->contours) EXPECT_GE(contour.size(), 3u);
    auto by_char = char_glyph_outline(*program, c);
    ASSERT_TRUE(by_char);
    EXPECT_EQ(by_char->contours, outline->contours);
  }
  hb_codepoint_t o = 0;
  hb_font_get_nominal_glyph(hb, 'O', &o);
  EXPECT_EQ(glyph_outline_by_id(*font, o)->contours.size(), 2u);  // outer and inner
}

TEST(GlyphOutline, CurvesBecomeEightSegmentsOnTheCurve) {
  // on (0, 0), off (100, 200), on (200, 0): one quadratic curve, then the
  // straight closing segment that stays implied.
  GlyfGlyph arch{600, {{{0, 0}, {100, 200, false}, {200, 0}}}};
  ByteVector program = glyf_font({{}, arch}, {{'A', 1}});
  auto outline = char_glyph_outline(program, 'A');
  ASSERT_TRUE(outline);
  ASSERT_EQ(outline->contours.size(), 1u);
  const auto& points = outline->contours[0];
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points[0], (OutlinePoint{0, 0}));
  EXPECT_DOUBLE_EQ(points[4].x, 0.1);  // t = 1/2
  EXPECT_DOUBLE_EQ(points[4].y, 0.1);
  EXPECT_DOUBLE_EQ(points[1].y, 2 * (7.0 / 8) * (1.0 / 8) * 0.2);
  EXPECT_EQ(points[8], (OutlinePoint{0.2, 0}));
  EXPECT_DOUBLE_EQ(outline->advance, 0.6);
  EXPECT_EQ(outline->box, (GlyphBox{0, 0, 0.2, 0.1}));
}

ByteVector font_with_advances(std::initializer_list<std::uint16_t> advances) {
  std::vector<GlyfGlyph> glyphs{{}};
  Mapping mapping;
  char32_t c = 'A';
  for (std::uint16_t advance : advances) {
    mapping.push_back({c++, static_cast<std::uint16_t>(glyphs.size())});
    glyphs.push_back({advance, {square(0, 0, 100)}});
  }
  return glyf_font(glyphs, mapping);
}

TEST(GlyphOutline, AdvanceLimitsDifferByCharacterAndByNumber) {
  // Glyphs 1 to 5 (characters A to E) advance 0, 2000, 2001, 8000 and 8001 units.
  ByteVector program = font_with_advances({0, 2000, 2001, 8000, 8001});
  auto font = OutlineFont::open(program);
  ASSERT_TRUE(font);
  struct Case {
    char32_t c;
    std::uint32_t glyph;
    bool by_char, by_id;
  };
  constexpr Case kCases[] = {
      {'A', 1, false, true},   // a zero advance is a mark: not a character's glyph
      {'B', 2, true, true},    // 2.0 em exactly
      {'C', 3, false, true},   // 2.001 em
      {'D', 4, false, true},   // 8.0 em exactly
      {'E', 5, false, false},  // 8.001 em
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.glyph);
    auto by_char = char_glyph_outline(program, k.c);
    EXPECT_EQ(by_char.has_value(), k.by_char);
    if (!by_char) {
      EXPECT_EQ(by_char.error(), ShapeFailure::Missing);
    }
    auto by_id = glyph_outline_by_id(*font, k.glyph);
    EXPECT_EQ(by_id.has_value(), k.by_id);
  }
  auto past_end = glyph_outline_by_id(*font, 6);  // the glyph count
  ASSERT_FALSE(past_end);
  EXPECT_EQ(past_end.error(), ShapeFailure::Missing);
}

TEST(GlyphOutline, AGlyphWithoutOutlineHasOnlyItsAdvance) {
  // Glyph 1 has no outline (a space); glyph 2 has only a two-point hairline.
  GlyfGlyph space{250, {}};
  GlyfGlyph hairline{300, {{{0, 0}, {0, 500}}}};
  ByteVector program = glyf_font({{}, space, hairline}, {{' ', 1}, {'|', 2}});
  auto font = OutlineFont::open(program);
  ASSERT_TRUE(font);
  for (std::uint32_t glyph : {1u, 2u}) {
    SCOPED_TRACE(glyph);
    auto outline = glyph_outline_by_id(*font, glyph);
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->contours.empty());
    EXPECT_EQ(outline->box, (GlyphBox{0, 0, outline->advance, 0}));
  }
  EXPECT_DOUBLE_EQ(glyph_outline_by_id(*font, 1)->advance, 0.25);
  // By character a glyph must draw something.
  auto space_char = char_glyph_outline(program, ' ');
  ASSERT_FALSE(space_char);
  EXPECT_EQ(space_char.error(), ShapeFailure::Missing);
  EXPECT_TRUE(char_glyph_outline(program, '|'));
}

TEST(GlyphOutline, PointAndContourLimits) {
  auto line_of = [](int points) {
    std::vector<GlyfPoint> contour;
    for (int i = 0; i < points; ++i) {
      contour.push_back({static_cast<std::int16_t>(i % 2 ? i : 0), static_cast<std::int16_t>(i)});
    }
    return contour;
  };
  auto contours_of = [](int count) {
    std::vector<std::vector<GlyfPoint>> contours;
    for (int i = 0; i < count; ++i) {
      auto x = static_cast<std::int16_t>(i * 3);
      contours.push_back({{x, 0}, {x, 10}, {static_cast<std::int16_t>(x + 1), 0}});
    }
    return contours;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<GlyfPoint>> contours;
    bool ok;
  };
  const Case kCases[] = {
      {"4,096 points", {line_of(4096)}, true},
      {"4,097 points", {line_of(4097)}, false},
      {"256 contours", contours_of(256), true},
      {"257 contours", contours_of(257), false},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    ByteVector program = glyf_font({{}, {500, k.contours}}, {{'A', 1}});
    auto font = OutlineFont::open(program);
    ASSERT_TRUE(font);
    auto outline = glyph_outline_by_id(*font, 1);
    EXPECT_EQ(outline.has_value(), k.ok);
    if (!outline) {
      EXPECT_EQ(outline.error(), ShapeFailure::TooComplex);
    }
  }
}

TEST(GlyphOutline, ZeroUnitsPerEmDividesByOne) {
  ByteVector program = glyf_font({{}, {0, {square(10, 20, 5)}}}, {{'A', 1}}, 0);
  auto outline = glyph_outline_from_bytes(program, 1);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->box, (GlyphBox{10, 20, 15, 25}));
}

TEST(GlyphOutline, SymbolFontsAnswerLowCharactersThroughF000) {
  GlyfGlyph glyph{500, {square(0, 0, 100)}};
  ByteVector program = glyf_font({{}, glyph}, {{0xF041, 1}}, 1000, {}, 3, 0);
  EXPECT_TRUE(char_glyph_outline(program, U'A'));
  auto high = char_glyph_outline(program, char32_t{0x0141});
  ASSERT_FALSE(high);
  EXPECT_EQ(high.error(), ShapeFailure::Missing);
}

TEST(GlyphOutline, RefusesBytesThatAreNoSingleFont) {
  ByteVector program = font_with_advances({500});
  ByteVector collection = program;
  collection[0] = 't', collection[1] = 't', collection[2] = 'c', collection[3] = 'f';
  struct Case {
    const char* what;
    ByteVector bytes;
  };
  const Case kCases[] = {{"a collection", collection}, {"three bytes", {1, 2, 3}}, {"nothing", {}}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(has_font_header(k.bytes));
    auto by_char = char_glyph_outline(k.bytes, 'A');
    ASSERT_FALSE(by_char);
    EXPECT_EQ(by_char.error(), ShapeFailure::Missing);
    auto by_bytes = glyph_outline_from_bytes(k.bytes, 1);
    ASSERT_FALSE(by_bytes);
    EXPECT_EQ(by_bytes.error(), ShapeFailure::NoFont);
  }
  ByteVector no_maxp = build_sfnt({{"cmap", cmap_table({{3, 1, cmap_format4({{'A', 1}})}})}});
  auto outline = glyph_outline_from_bytes(no_maxp, 0);
  ASSERT_FALSE(outline);
  EXPECT_EQ(outline.error(), ShapeFailure::Missing);
}

}  // namespace
}  // namespace pdfdrell::fonts
