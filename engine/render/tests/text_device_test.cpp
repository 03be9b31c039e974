#include "engine/render/text_device.h"

#include <gtest/gtest.h>

namespace pdfdrell::render {
namespace {

// Glyph space in 1/1000 em, a 10-point font at (100, 100) on a 600 x 800 area.
const Matrix6 kGlyph{0.01, 0, 0, 0.01, 0, 0};
const Matrix6 kAt100{1, 0, 0, 1, 100, 100};

TextDeviceState device() {
  TextDeviceState d;
  d.page_area = {0, 0, 600, 800};
  d.page_width = 600;
  d.page_height = 800;
  return d;
}

GlyphFacts letter(std::string text, double width = 500) {
  GlyphFacts g;
  g.unicode = std::move(text);
  g.pdf_width = width;
  return g;
}

TEST(TextDevice, KeepsAGlyphWithItsQuad) {
  TextDeviceState d = device();
  record_text_glyph(d, letter("\ufb01"), kAt100, kGlyph, GlyphDrawMode::Fill);
  ASSERT_EQ(d.glyphs.size(), 1u);
  const TextGlyph& g = d.glyphs[0];
  EXPECT_EQ(g.text, "fi");
  EXPECT_EQ(g.box, (std::array<float, 4>{100, 98, 105, 108}));
  EXPECT_EQ(g.quad[1], (Point{105, 98}));
  EXPECT_EQ(g.direction_class, 0);
  // Turned a quarter: writing upward.
  record_text_glyph(d, letter("a"), Matrix6{0, 1, -1, 0, 100, 100}, kGlyph, GlyphDrawMode::Fill);
  EXPECT_EQ(d.glyphs[1].direction_class, 1);
  EXPECT_NEAR(d.glyphs[1].direction[1], 1, 1e-12);
}

TEST(TextDevice, WidthsAndDrops) {
  struct Case {
    std::string_view name;
    GlyphFacts glyph;
    Matrix6 transform;
    bool kept;
    float width;  // of the box when kept
  };
  GlyphFacts t3 = letter("x");
  t3.type3 = true;
  t3.code = 300;
  t3.type3_width = 250;
  GlyphFacts no_width = letter("x");
  no_width.pdf_width.reset();
  no_width.outline_width = 120;
  const Case cases[] = {
      {"type 3 code 300 is 600 wide", t3, kAt100, true, 6},
      {"no width: the outline box, at least 500", no_width, kAt100, true, 5},
      {"outside the page area", letter("x"), Matrix6{1, 0, 0, 1, 700, 100}, false, 0},
      {"touching the edge only", letter("x"), Matrix6{1, 0, 0, 1, 600, 100}, false, 0},
      {"20000 units tall", letter("x"), Matrix6{1, 0, 0, 2000, 100, 100}, false, 0},
      {"a tab alone", letter("\t"), kAt100, false, 0},
      {"a C1 control alone", letter("\u0085"), kAt100, false, 0},
      {"no Unicode", GlyphFacts{}, kAt100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDeviceState d = device();
    record_text_glyph(d, c.glyph, c.transform, kGlyph, GlyphDrawMode::Fill);
    ASSERT_EQ(d.glyphs.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_FLOAT_EQ(d.glyphs[0].box[2] - d.glyphs[0].box[0], c.width);
    }
  }
}

TEST(TextDevice, SpansKeepControlsAndMarkWhatTheyMiss) {
  TextDeviceState d = device();
  const std::string actual = "\xfe\xff";  // UTF-16 BOM
  std::string utf16 = actual + std::string("\0A", 2);
  begin_marked_content(d, "Span", false, 0);
  begin_actual_text_span(d, as_bytes(std::string_view(utf16)));
  ASSERT_TRUE(d.span);
  EXPECT_EQ(d.span->text, "A");
  EXPECT_EQ(d.span->depth, 1u);
  begin_actual_text_span(d, as_bytes(std::string_view("\xfe\xff\0B", 4)));  // nested: ignored
  EXPECT_EQ(d.span->text, "A");
  record_text_glyph(d, letter("\t"), kAt100, kGlyph, GlyphDrawMode::Fill);
  record_text_glyph(d, GlyphFacts{}, kAt100, kGlyph, GlyphDrawMode::Fill);
  record_text_glyph(d, letter("x"), Matrix6{1, 0, 0, 1, 900, 100}, kGlyph, GlyphDrawMode::Fill);
  ASSERT_EQ(d.span->glyphs.size(), 2u);
  EXPECT_EQ(d.span->glyphs[0].text, "\t");
  EXPECT_EQ(d.span->glyphs[1].text, "");
  EXPECT_TRUE(d.span->held_outside_page);
  EXPECT_TRUE(d.glyphs.empty());
}

TEST(TextDevice, ExcludedMarkedContent) {
  TextDeviceState d = device();
  d.exclude_tables = true;
  d.excluded_mcids = {7};
  begin_marked_content(d, "td", false, 0);
  record_text_glyph(d, letter("a"), kAt100, kGlyph, GlyphDrawMode::Fill);
  EXPECT_EQ(d.glyphs.size(), 1u);  // tags are compared exactly
  begin_marked_content(d, "TD", false, 0);
  EXPECT_EQ(d.exclusion_depth, 2u);
  begin_marked_content(d, "P", true, 3);  // nested in the cell
  record_text_glyph(d, letter("b"), kAt100, kGlyph, GlyphDrawMode::Fill);
  EXPECT_EQ(d.glyphs.size(), 1u);
  EXPECT_EQ(d.depth, 3u);

  TextDeviceState m = device();
  m.excluded_mcids = {7};
  begin_marked_content(m, "P", true, 7);
  EXPECT_EQ(m.exclusion_depth, 1u);

  TextDeviceState f = device();
  f.exclude_figures = true;
  record_text_glyph(f, letter("c"), kAt100, kGlyph, GlyphDrawMode::Invisible);
  EXPECT_TRUE(f.glyphs.empty());
}

TEST(TextDevice, DrawingsExtendTheOpenSpan) {
  TextDeviceState d = device();
  const std::array<double, 2> points[] = {{10, 10}, {20, 30}, {NAN, 5}};
  path_device_bounds(d, points, Matrix6{1, 0, 0, 1, 0, 0});  // no span: nothing
  begin_actual_text_span(d, as_bytes(std::string_view("x")));
  path_device_bounds(d, points, Matrix6{1, 0, 0, 1, 0, 0});
  ASSERT_TRUE(d.span->extent_direction);
  EXPECT_EQ(d.span->along_min, 10);
  EXPECT_EQ(d.span->along_max, 20);
  note_image_in_span(d, 2, 2, Matrix6{10, 0, 0, 10, 100, 100});
  EXPECT_EQ(d.span->along_max, 120);
  note_image_in_span(d, 2, 2, Matrix6{10, 0, 0, 10, 1000, 100});  // off the page
  EXPECT_EQ(d.span->along_max, 120);
  d.hidden_content = true;
  note_image_in_span(d, 2, 2, Matrix6{10, 0, 0, 10, 300, 100});
  EXPECT_TRUE(d.span->held_hidden);
  EXPECT_EQ(d.span->along_max, 120);
}

}  // namespace
}  // namespace pdfdrell::render
