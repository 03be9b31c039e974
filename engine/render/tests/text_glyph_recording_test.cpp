#include "engine/render/text/device.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/text/drawn_extent.h"
#include "engine/render/text/page_frame.h"

namespace pdfdrell::render {
namespace {

// A 200 x 100 page: PDF (x, y) lands at (x, 100 - y).
TextPageFrame plain_frame() { return text_page_frame({0, 0, 200, 100}, {0, 0, 200, 100}, 1, 0); }

GlyphEvent glyph(std::string text, double x, double y, double size = 10, double width = 500) {
  GlyphEvent g;
  g.unicode = std::move(text);
  g.transform = plain_frame().to_page;
  g.glyph_transform = {size, 0, 0, size, x, y};
  g.font_width = width;
  return g;
}

std::vector<std::string> texts(const std::vector<DeviceGlyph>& glyphs) {
  std::vector<std::string> out;
  for (const DeviceGlyph& g : glyphs) out.push_back(g.glyph.text);
  return out;
}

TEST(TextPageFrame, DisplayedSizeAndTransform) {
  struct Case {
    std::string_view name;
    std::array<double, 4> media, crop;
    float unit;
    std::uint8_t turns;
    float width, height;
    PointD pdf_top_left;  // where the PDF point (x0, y1) of the visible box lands
  };
  const Case cases[] = {
      {"upright", {0, 0, 200, 100}, {0, 0, 200, 100}, 1, 0, 200, 100, {0, 0}},
      {"crop inside media", {0, 0, 200, 100}, {10, 20, 110, 70}, 1, 0, 100, 50, {0, 0}},
      {"quarter turn", {0, 0, 200, 100}, {0, 0, 200, 100}, 1, 1, 100, 200, {100, 0}},
      {"half turn", {0, 0, 200, 100}, {0, 0, 200, 100}, 1, 2, 200, 100, {200, 100}},
      {"three quarters", {0, 0, 200, 100}, {0, 0, 200, 100}, 1, 3, 100, 200, {0, 200}},
      {"user unit 2", {0, 0, 200, 100}, {0, 0, 200, 100}, 2, 0, 400, 200, {0, 0}},
      // A crop box 0 wide counts as a letter page.
      {"zero-wide crop", {0, 0, 200, 100}, {50, 0, 50, 100}, 1, 0, 612, 792, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextPageFrame f = text_page_frame(c.media, c.crop, c.unit, c.turns);
    EXPECT_FLOAT_EQ(f.width, c.width);
    EXPECT_FLOAT_EQ(f.height, c.height);
    EXPECT_DOUBLE_EQ(f.page_box[0], 0);
    EXPECT_DOUBLE_EQ(f.page_box[1], 0);
    EXPECT_DOUBLE_EQ(f.page_box[2], c.width);
    EXPECT_DOUBLE_EQ(f.page_box[3], c.height);
    const double x0 = c.width == 612 ? 0 : c.crop[0];
    const double y1 = c.width == 612 ? 792 : c.crop[3];
    const PointD p = apply(f.to_page, {x0, y1});
    EXPECT_NEAR(p.x, c.pdf_top_left.x, 1e-9);
    EXPECT_NEAR(p.y, c.pdf_top_left.y, 1e-9);
  }
}

TEST(TextDeviceRecording, GlyphGeometryOnTheDisplayedPage) {
  TextDevice device(plain_frame(), {}, {});
  device.draw_glyph(glyph("H", 10, 20));
  GlyphEvent v = glyph("V", 50, 50);
  v.vertical = true;
  device.draw_glyph(v);
  ASSERT_EQ(device.glyphs().size(), 2u);

  const DeviceGlyph& h = device.glyphs()[0];
  EXPECT_EQ(h.glyph.text, "H");
  EXPECT_EQ(h.glyph.bbox, (TextRect{10, 72, 15, 82}));
  // p0 bottom-left, p1 bottom-right, p2 top-right, p3 top-left.
  EXPECT_EQ(h.glyph.quad, (std::array<TextPoint, 4>{{{10, 82}, {15, 82}, {15, 72}, {10, 72}}}));
  EXPECT_EQ(h.glyph.direction, (TextPoint{1, 0}));
  EXPECT_EQ(h.code, 0);

  // Vertical writing reads downward; p0 to p1 runs along it.
  const DeviceGlyph& g = device.glyphs()[1];
  EXPECT_EQ(g.glyph.direction, (TextPoint{0, 1}));
  EXPECT_EQ(g.code, 1);
  EXPECT_LT(g.glyph.quad[0].y, g.glyph.quad[1].y);
}

TEST(TextDeviceRecording, TurnedPageKeepsBoxesInsideTheTurnedPage) {
  const TextPageFrame f = text_page_frame({0, 0, 200, 100}, {0, 0, 200, 100}, 1, 1);
  TextDevice device(f, {}, {});
  GlyphEvent g = glyph("A", 190, 90);
  g.transform = f.to_page;
  device.draw_glyph(g);
  ASSERT_EQ(device.glyphs().size(), 1u);
  const TextRect& b = device.glyphs()[0].glyph.bbox;
  EXPECT_GE(b.x0, 0);
  EXPECT_LE(b.x1, 100);
  EXPECT_GE(b.y0, 0);
  EXPECT_LE(b.y1, 200);
  // Upright text on a page turned clockwise reads downward on screen.
  EXPECT_EQ(device.glyphs()[0].code, 1);
}

TEST(TextDeviceRecording, GlyphsThatAreDropped) {
  struct Case {
    std::string_view name;
    GlyphEvent event;
    std::size_t kept;
    std::string text;
  };
  GlyphEvent no_unicode = glyph("", 10, 20);
  no_unicode.unicode.reset();
  GlyphEvent huge = glyph("W", 10, 20, 30000);
  const Case cases[] = {
      {"plain", glyph("a", 10, 20), 1, "a"},
      {"ligature becomes letters", glyph("\xEF\xAC\x83", 10, 20), 1, "ffi"},
      {"no Unicode text", no_unicode, 0, ""},
      {"control characters only", glyph("\x01\x1F", 10, 20), 0, ""},
      {"C1 controls only", glyph("\xC2\x85", 10, 20), 0, ""},
      {"empty text", glyph("", 10, 20), 0, ""},
      {"control and a letter", glyph("\x01x", 10, 20), 1, "\x01x"},
      {"outside the page", glyph("a", 300, 20), 0, ""},
      // The box ends exactly at the page's left edge: touching is not overlapping.
      {"touching the edge", glyph("a", -5, 20), 0, ""},
      {"more than 10000 high", huge, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDevice device(plain_frame(), {}, {});
    device.draw_glyph(c.event);
    ASSERT_EQ(device.glyphs().size(), c.kept);
    if (c.kept) {
      EXPECT_EQ(device.glyphs()[0].glyph.text, c.text);
    }
  }
}

TEST(TextDeviceRecording, AdvanceWidths) {
  struct Case {
    std::string_view name;
    GlyphKind kind;
    std::uint32_t code;
    std::optional<double> font_width, outline_width;
    double width;
  };
  const Case cases[] = {
      {"font width", GlyphKind::Outline, 65, 722, 900, 722},
      {"zero font width kept", GlyphKind::Outline, 65, 0, 900, 0},
      {"outline when the font has none", GlyphKind::Outline, 65, {}, 900, 900},
      {"outline at least 500", GlyphKind::Outline, 65, {}, 100, 500},
      {"neither", GlyphKind::Outline, 65, {}, {}, 500},
      {"type 3 width", GlyphKind::Type3, 65, 250, {}, 250},
      {"type 3 zero", GlyphKind::Type3, 65, 0, {}, 600},
      {"type 3 negative", GlyphKind::Type3, 65, -3, {}, 600},
      {"type 3 subnormal", GlyphKind::Type3, 65, 1e-310, {}, 600},
      {"type 3 missing", GlyphKind::Type3, 65, {}, {}, 600},
      {"type 3 code past 255", GlyphKind::Type3, 256, 250, {}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphEvent g;
    g.kind = c.kind;
    g.code = c.code;
    g.font_width = c.font_width;
    g.outline_width = c.outline_width;
    EXPECT_EQ(glyph_advance_width(g), c.width);
  }
}

TEST(TextDeviceRecording, MarkedContentFilter) {
  struct Step {
    enum Kind { Begin, End, Glyph } kind;
    std::string_view tag;
    std::optional<std::uint32_t> mcid;
    std::string_view text;
  };
  using S = Step;
  struct Case {
    std::string_view name;
    TextExtractionOptions options;
    std::vector<Step> steps;
    std::vector<std::string> kept;
  };
  TextExtractionOptions tables;
  tables.exclude_tables = true;
  TextExtractionOptions code;
  code.exclude_code = true;
  TextExtractionOptions figures;
  figures.exclude_images = true;
  TextExtractionOptions mcids;
  mcids.excluded_mcids = {7};
  const Case cases[] = {
      {"table cell and its nesting left out",
       tables,
       {{S::Glyph, {}, {}, "a"}, {S::Begin, "TD", {}, {}}, {S::Begin, "Span", {}, {}},
        {S::Glyph, {}, {}, "b"}, {S::End, {}, {}, {}}, {S::Glyph, {}, {}, "c"},
        {S::End, {}, {}, {}}, {S::Glyph, {}, {}, "d"}},
       {"a", "d"}},
      {"tables kept without the option",
       {},
       {{S::Begin, "TD", {}, {}}, {S::Glyph, {}, {}, "b"}, {S::End, {}, {}, {}}},
       {"b"}},
      // A deeper end does not stop the filter; only the one at its depth does.
      {"nested sequence inside code",
       code,
       {{S::Begin, "Code", {}, {}}, {S::Begin, "Code", {}, {}}, {S::End, {}, {}, {}},
        {S::Glyph, {}, {}, "x"}, {S::End, {}, {}, {}}, {S::Glyph, {}, {}, "y"}},
       {"y"}},
      {"figure", figures, {{S::Begin, "Figure", {}, {}}, {S::Glyph, {}, {}, "f"}, {S::End, {}, {}, {}}}, {}},
      {"tags compare as exact bytes",
       tables,
       {{S::Begin, "td", {}, {}}, {S::Glyph, {}, {}, "t"}, {S::End, {}, {}, {}}},
       {"t"}},
      {"excluded MCID",
       mcids,
       {{S::Begin, "P", 7u, {}}, {S::Glyph, {}, {}, "7"}, {S::End, {}, {}, {}},
        {S::Begin, "P", 8u, {}}, {S::Glyph, {}, {}, "8"}, {S::End, {}, {}, {}}},
       {"8"}},
      {"unmatched end keeps the depth at 0",
       tables,
       {{S::End, {}, {}, {}}, {S::End, {}, {}, {}}, {S::Begin, "TD", {}, {}},
        {S::Glyph, {}, {}, "in"}, {S::End, {}, {}, {}}, {S::Glyph, {}, {}, "out"}},
       {"out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDevice device(plain_frame(), c.options, {});
    double x = 10;
    for (const Step& s : c.steps) {
      if (s.kind == S::Begin) device.begin_marked_content(s.tag, s.mcid);
      if (s.kind == S::End) device.end_marked_content();
      if (s.kind == S::Glyph) device.draw_glyph(glyph(std::string(s.text), x += 10, 20));
    }
    EXPECT_EQ(texts(device.glyphs()), c.kept);
    EXPECT_EQ(device.depth(), 0u);
    EXPECT_FALSE(device.suppressing());
  }
}

TEST(TextDeviceRecording, InvisibleTextLeftOutWithImages) {
  for (const bool exclude : {false, true}) {
    SCOPED_TRACE(exclude);
    TextExtractionOptions options;
    options.exclude_images = exclude;
    TextDevice device(plain_frame(), options, {});
    GlyphEvent g = glyph("o", 10, 20);
    g.invisible = true;
    device.draw_glyph(g);
    EXPECT_EQ(device.glyphs().size(), exclude ? 0u : 1u);
  }
}

TEST(TextDeviceRecording, DebugLines) {
  std::vector<std::string> lines;
  TextDevice device(plain_frame(), {}, [&](std::string_view l) { lines.emplace_back(l); });
  device.draw_glyph(glyph("H", 10, 20));
  device.draw_glyph(glyph("\"i\t", 300, 20));  // written, then dropped outside the page
  GlyphEvent none = glyph("", 10, 20, 12);
  none.unicode.reset();
  none.kind = GlyphKind::Type3;
  device.draw_glyph(none);
  device.draw_glyph(glyph("\x02", 10, 20));  // control only: no line
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "ol \"H\" transform=[1.0, 0.0, 0.0, -1.0, 0.0, 100.0] "
            "glyph_transform=[10.0, 0.0, 0.0, 10.0, 10.0, 20.0]");
  EXPECT_EQ(lines[1],
            "ol \"\\\"i\\t\" transform=[1.0, 0.0, 0.0, -1.0, 0.0, 100.0] "
            "glyph_transform=[10.0, 0.0, 0.0, 10.0, 300.0, 20.0]");
  EXPECT_EQ(lines[2], "NOUNICODE t3 [12.0, 0.0, 0.0, -12.0, 10.0, 80.0]");
  EXPECT_EQ(device.glyphs().size(), 1u);
}

TEST(TextDeviceRecording, DebugNumbers) {
  struct Case {
    double v;
    std::string_view text;
  };
  const Case cases[] = {
      {1, "1.0"},         {0.5, "0.5"},           {-2.25, "-2.25"},
      {0.1, "0.1"},       {0.0001, "0.0001"},     {0.00001, "1e-5"},
      {1.5e-7, "1.5e-7"}, {1e15, "1000000000000000.0"}, {1e16, "1e16"},
      {1.25e20, "1.25e20"}, {0.0, "0.0"},         {-0.0, "-0.0"},
      {NAN, "NaN"},       {INFINITY, "inf"},      {-INFINITY, "-inf"},
      {1.0 / 3, "0.3333333333333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_debug_number(c.v), c.text);
  }
}

TEST(TextDeviceRecording, ClipStackIntersects) {
  TextDevice device(plain_frame(), {}, {});
  device.push_clip({10, 10, 100, 50});
  device.push_clip({NAN, 20, 200, 80});
  EXPECT_EQ(device.clip_depth(), 2u);
  device.pop_clip();
  device.pop_clip();
  device.pop_clip();  // more restores than clips
  EXPECT_EQ(device.clip_depth(), 0u);
}

TEST(DrawnExtent, AddDrawing) {
  const BoxD page{0, 0, 200, 100};
  struct Case {
    std::string_view name;
    BoxD box;
    double a, b;
    bool suppressed;
    std::optional<BoxD> clip;
    bool started, outside, suppressed_seen;
    double ux, uy;
    std::uint8_t quadrant;
    double along_min, along_max, across_min, across_max;
  };
  const double r = std::sqrt(0.5);
  const Case cases[] = {
      {"horizontal rule", {10, 50, 90, 50}, 1, 0, false, {}, true, false, false, 1, 0, 0, 10, 90, 50, 50},
      {"box", {10, 20, 30, 25}, 1, 0, false, {}, true, false, false, 1, 0, 0, 10, 30, 20, 25},
      {"downward", {10, 20, 30, 25}, 0, 2, false, {}, true, false, false, 0, 1, 1, 20, 25, -30, -10},
      {"leftward", {10, 20, 30, 25}, -3, 0, false, {}, true, false, false, -1, 0, 2, -30, -10, -25, -20},
      {"upward", {10, 20, 30, 25}, 0, -1, false, {}, true, false, false, 0, -1, 3, -25, -20, 10, 30},
      {"no axis", {10, 20, 30, 25}, 0, 0, false, {}, true, false, false, 1, 0, 0, 10, 30, 20, 25},
      {"diagonal counts as horizontal", {0, 0, 1, 1}, 1, 1, false, {}, true, false, false, r, r, 0, 0, 2 * r, -r, r},
      {"outside the page", {300, 10, 400, 20}, 1, 0, false, {}, false, true, false, 1, 0, 0, 0, 0, 0, 0},
      {"outside the clip", {10, 10, 20, 20}, 1, 0, false, BoxD{50, 50, 60, 60}, false, false, false, 1, 0, 0, 0, 0, 0, 0},
      {"suppressed", {10, 10, 20, 20}, 1, 0, true, {}, false, false, true, 1, 0, 0, 0, 0, 0, 0},
      {"clipped to the page", {-10, NAN, 20, 20}, 1, 0, false, {}, true, false, false, 1, 0, 0, 0, 20, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawnExtent e;
    DrawnExtent::SpanFlags flags;
    e.add_drawing(c.box, c.a, c.b, c.suppressed, page, c.clip, flags);
    EXPECT_EQ(e.started, c.started);
    EXPECT_EQ(flags.drawing_outside_page, c.outside);
    EXPECT_EQ(flags.suppressed_drawing_seen, c.suppressed_seen);
    if (!c.started) continue;
    EXPECT_NEAR(e.ux, c.ux, 1e-12);
    EXPECT_NEAR(e.uy, c.uy, 1e-12);
    EXPECT_EQ(e.quadrant, c.quadrant);
    EXPECT_NEAR(e.along_min, c.along_min, 1e-9);
    EXPECT_NEAR(e.along_max, c.along_max, 1e-9);
    EXPECT_NEAR(e.across_min, c.across_min, 1e-9);
    EXPECT_NEAR(e.across_max, c.across_max, 1e-9);
  }
}

TEST(DrawnExtent, LaterDrawingsFollowTheFirstDirection) {
  DrawnExtent e;
  DrawnExtent::SpanFlags flags;
  e.add_drawing({10, 20, 30, 25}, 1, 0, false, {0, 0, 200, 100}, {}, flags);
  e.add_drawing({40, 10, 50, 60}, 0, 1, false, {0, 0, 200, 100}, {}, flags);
  EXPECT_EQ(e.ux, 1);
  EXPECT_EQ(e.along_min, 10);
  EXPECT_EQ(e.along_max, 50);
  EXPECT_EQ(e.across_min, 10);
  EXPECT_EQ(e.across_max, 60);
}

// Replacement-text spans: glyphs between begin_replacement_text and the end
// of their marked content.
class ReplacementSpans : public ::testing::Test {
 protected:
  void begin(std::string_view actual_text, std::string_view tag = "Span") {
    device.begin_marked_content(tag, {});
    device.begin_replacement_text(actual_text);
  }
  void end() { device.end_marked_content(); }
  void show(std::string_view text, double x, double y = 20) {
    device.draw_glyph(glyph(std::string(text), x, y));
  }

  TextExtractionOptions options;
  TextDevice device{plain_frame(), options, {}};
};

TEST_F(ReplacementSpans, LigatureGlyph) {
  begin("fi");
  show("\xEF\xAC\x81", 10);
  end();
  ASSERT_EQ(texts(device.glyphs()), std::vector<std::string>{"fi"});
  EXPECT_EQ(device.glyphs()[0].glyph.bbox, (TextRect{10, 72, 15, 82}));
}

TEST_F(ReplacementSpans, GlyphsOnOneLineMergeIntoOne) {
  begin("\xEF\xAC\x83");  // a replacement text with a ligature is expanded too
  show("f", 10);
  show("f", 15);
  show("i", 20);
  end();
  ASSERT_EQ(texts(device.glyphs()), std::vector<std::string>{"ffi"});
  EXPECT_EQ(device.glyphs()[0].glyph.bbox, (TextRect{10, 72, 25, 82}));
  ASSERT_EQ(device.spans().size(), 1u);
  EXPECT_TRUE(device.spans()[0].merged);
  EXPECT_EQ(device.spans()[0].source_glyphs.size(), 3u);
}

TEST_F(ReplacementSpans, GlyphsOnTwoLinesStaySeparate) {
  begin("word");
  show("a", 10, 50);
  show("b", 10, 20);
  end();
  EXPECT_EQ(texts(device.glyphs()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(device.spans().empty());
}

TEST_F(ReplacementSpans, EmptyReplacementRemovesTheGlyphs) {
  show("a", 5);
  begin("");
  show("x", 10);
  end();
  EXPECT_EQ(texts(device.glyphs()), std::vector<std::string>{"a"});
  ASSERT_EQ(device.spans().size(), 1u);
  EXPECT_FALSE(device.spans()[0].merged);
}

TEST_F(ReplacementSpans, NestedSpanIsIgnored) {
  begin("outer");
  show("a", 10);
  begin("inner");
  show("b", 15);
  end();  // the inner sequence: the outer span stays open
  show("c", 20);
  end();
  EXPECT_EQ(texts(device.glyphs()), std::vector<std::string>{"outer"});
}

TEST_F(ReplacementSpans, UnreadableGlyphCountsInsideASpan) {
  begin("pi");
  GlyphEvent g = glyph("", 10, 20);
  g.unicode.reset();
  device.draw_glyph(g);
  end();
  EXPECT_EQ(texts(device.glyphs()), std::vector<std::string>{"pi"});
}

TEST_F(ReplacementSpans, GlyphOutsideThePageKeepsTheOthers) {
  begin("xy");
  show("x", 10);
  show("y", 500);
  end();
  EXPECT_EQ(texts(device.glyphs()), std::vector<std::string>{"x"});
}

TEST_F(ReplacementSpans, OpenSpanIsClosedExplicitly) {
  begin("AB");
  show("a", 10);
  device.close_replacement_span();
  EXPECT_EQ(texts(device.glyphs()), std::vector<std::string>{"AB"});
}

TEST(ReplacementSpanDrawings, PathOnlySpan) {
  for (const bool glyph_text_only : {false, true}) {
    SCOPED_TRACE(glyph_text_only);
    TextExtractionOptions options;
    options.glyph_text_only = glyph_text_only;
    TextDevice device(plain_frame(), options, {});
    device.begin_marked_content("Span", {});
    device.begin_replacement_text(std::string_view("\xFE\xFF\x00\x3C\x00\x3D", 6));  // "<=" in UTF-16BE
    const PointD points[] = {{20, 30}, {40, 30}, {40, 38}};
    device.draw_path(points, 1, 0);
    device.end_marked_content();
    if (glyph_text_only) {
      EXPECT_TRUE(device.glyphs().empty());
      continue;
    }
    ASSERT_EQ(texts(device.glyphs()), std::vector<std::string>{"<="});
    EXPECT_EQ(device.glyphs()[0].glyph.bbox, (TextRect{20, 30, 40, 38}));
  }
}

TEST(ReplacementSpanDrawings, ImageOnlySpanAndDrawingsOutsideASpan) {
  TextDevice device(plain_frame(), {}, {});
  device.draw_image({10, 0, 0, 10, 0, 0});  // no span: nothing
  device.begin_marked_content("Figure", {});
  device.begin_replacement_text("E=mc2");
  device.draw_image({30, 0, 0, 10, 50, 40});
  device.end_marked_content();
  ASSERT_EQ(texts(device.glyphs()), std::vector<std::string>{"E=mc2"});
  EXPECT_EQ(device.glyphs()[0].glyph.bbox, (TextRect{50, 40, 80, 50}));
}

TEST(ReplacementSpanDrawings, MixedExclusion) {
  struct Case {
    std::string_view name;
    bool exclude_code;
    bool with_glyphs;
    bool mixed;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"glyphs, code left out", true, true, true, {}},
      {"glyphs, code kept", false, true, false, {"ab"}},
      {"drawings, code left out", true, false, true, {}},
      {"drawings, code kept", false, false, false, {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextExtractionOptions options;
    options.exclude_code = c.exclude_code;
    TextDevice device(plain_frame(), options, {});
    device.begin_marked_content("Span", {});
    device.begin_replacement_text("ab");
    const PointD first[] = {{10, 10}, {20, 20}};
    const PointD second[] = {{30, 10}, {40, 20}};
    if (c.with_glyphs) {
      device.draw_glyph(glyph("a", 10, 20));
    } else {
      device.draw_path(first, 1, 0);
    }
    device.begin_marked_content("Code", {});
    if (c.with_glyphs) {
      device.draw_glyph(glyph("b", 15, 20));
    } else {
      device.draw_path(second, 1, 0);
    }
    device.end_marked_content();
    device.end_marked_content();
    EXPECT_EQ(device.mixed_exclusion(), c.mixed);
    EXPECT_EQ(texts(device.glyphs()), c.kept);
  }
}

TEST(ReplacementRepeats, WordDrawnAgainOutsideTheSpan) {
  TextDevice device(plain_frame(), {}, {});
  device.begin_marked_content("Span", {});
  device.begin_replacement_text("fish");
  device.draw_glyph(glyph("f", 10, 20));
  device.draw_glyph(glyph("\xEF\xAC\x81", 15, 20));
  device.draw_glyph(glyph("sh", 20, 20));
  device.end_marked_content();
  device.draw_glyph(glyph("f", 10.05, 20));
  device.draw_glyph(glyph("\xEF\xAC\x81", 15.05, 20));
  device.draw_glyph(glyph("sh", 20.05, 20));
  device.draw_glyph(glyph("!", 25, 20));
  const auto out = apply_replacements_to_repeats(device.glyphs(), device.spans());
  EXPECT_EQ(texts(out), (std::vector<std::string>{"fish", "fish", "!"}));
  EXPECT_NEAR(out[1].glyph.bbox.x0, 10.05, 1e-4);
}

TEST(ReplacementRepeats, RepeatWithEmptyTextVanishesAndFarRepeatStays) {
  TextDevice device(plain_frame(), {}, {});
  device.begin_marked_content("Span", {});
  device.begin_replacement_text("");
  device.draw_glyph(glyph("-", 10, 20));
  device.end_marked_content();
  device.draw_glyph(glyph("-", 10, 20));   // same place: removed
  device.draw_glyph(glyph("-", 10, 40));   // elsewhere: kept
  const auto out = apply_replacements_to_repeats(device.glyphs(), device.spans());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].glyph.bbox.y0, 52);
}

}  // namespace
}  // namespace pdfdrell::render
