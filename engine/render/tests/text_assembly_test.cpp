#include "engine/render/text/assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/tests/text_test_support.h"
#include "engine/render/text/device.h"

namespace pdfdrell::render {
namespace {

// A page of text shown at any angle, glyph by glyph, through the device.
class Page {
 public:
  explicit Page(std::array<double, 4> media = {0, 0, 400, 300}, std::uint8_t turns = 0)
      : frame_(text_page_frame(media, media, 1, turns)), device_(frame_, {}, {}) {}

  // `text` from PDF point (x, y) at `degrees` counter-clockwise, each glyph
  // half an em wide.
  void show(std::string_view text, double x, double y, double degrees = 0, double size = 10) {
    const double r = degrees * std::numbers::pi / 180;
    for (char c : text) {
      if (c != ' ') show_glyph(std::string(1, c), x, y, degrees, size);
      x += 0.5 * size * std::cos(r);
      y += 0.5 * size * std::sin(r);
    }
  }

  void show_glyph(std::string text, double x, double y, double degrees, double size = 10) {
    const double r = degrees * std::numbers::pi / 180;
    GlyphEvent g;
    g.unicode = std::move(text);
    g.transform = frame_.to_page;
    g.glyph_transform = {size * std::cos(r), size * std::sin(r), -size * std::sin(r), size * std::cos(r), x, y};
    g.font_width = 500;
    device_.draw_glyph(g);
  }

  TextDevice& device() { return device_; }
  PageText finish() {
    auto r = device_.finish();
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? std::move(*r) : PageText{};
  }

 private:
  TextPageFrame frame_;
  TextDevice device_;
};

TEST(PageTextAssembly, UprightTextIsTheReadingOrder) {
  Page page;
  page.show("first line", 20, 280);
  page.show("second line", 20, 265);
  const std::vector<DeviceGlyph> glyphs = page.device().glyphs();
  std::vector<PageGlyph> plain;
  for (const DeviceGlyph& g : glyphs) plain.push_back(g.glyph);
  const ReadingOrder expected = compute_reading_order(plain);
  const PageText text = page.finish();
  EXPECT_EQ(text.text(), "first line\nsecond line");
  EXPECT_EQ(text.lines, expected.lines);
  EXPECT_EQ(text.space_before, expected.space_before);
  EXPECT_FALSE(text.incomplete);
}

TEST(PageTextAssembly, EmptyPage) {
  Page page;
  const PageText text = page.finish();
  EXPECT_TRUE(text.glyphs.empty());
  EXPECT_TRUE(text.lines.empty());
  EXPECT_TRUE(text.space_before.empty());
  EXPECT_FALSE(text.incomplete);
}

TEST(PageTextAssembly, TurnedBlockAndUprightBlockByTheirTops) {
  struct Case {
    std::string_view name;
    double upright_y, turned_y;  // PDF y of the upright line and of the turned text's start
    std::string_view text;
  };
  const Case cases[] = {
      {"upright higher", 280, 200, "upright\ndown"},
      {"turned higher", 100, 295, "down\nupright"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    page.show("upright", 20, c.upright_y);
    page.show("down", 300, c.turned_y, -90);  // reads downward on the page
    const PageText text = page.finish();
    EXPECT_EQ(text.text(), c.text);
    // The second group's lines continue after the first group's.
    EXPECT_EQ(text.lines.back(), 1u);
  }
}

TEST(PageTextAssembly, TurnedPageReadsUpright) {
  // Upright text on a page with /Rotate 90 reads downward on screen.
  Page page({0, 0, 400, 300}, 1);
  page.show("turned page", 20, 200);
  page.show("second", 20, 185);
  EXPECT_EQ(page.finish().text(), "turned page\nsecond");
}

TEST(PageTextAssembly, HeadingsOnTheirSideInsideATable) {
  Page page;
  page.show("Title", 20, 280);
  // Three column headings reading upward, between the title and the rows.
  page.show("Aa", 30, 230, 90);
  page.show("Bb", 80, 230, 90);
  page.show("Cc", 130, 230, 90);
  page.show("r1 under a under b under c", 20, 190);
  page.show("r2 under a under b under c", 20, 175);
  const PageText text = page.finish();
  EXPECT_EQ(text.text(), "Title\nAa\nBb\nCc\nr1 under a under b under c\nr2 under a under b under c");
}

TEST(PageTextAssembly, TextAlongAnArcIsOneLine) {
  Page page;
  // Each glyph turned a little more, on a circle of radius 100.
  const std::string word = "CIRCULAR";
  for (std::size_t i = 0; i < word.size(); ++i) {
    const double angle = 120.0 - 6.0 * static_cast<double>(i);  // position on the circle
    const double a = angle * std::numbers::pi / 180;
    page.show_glyph(std::string(1, word[i]), 200 + 100 * std::cos(a), 100 + 100 * std::sin(a), angle - 90);
  }
  page.show("plain", 20, 20);
  const PageText text = page.finish();
  EXPECT_EQ(text.text(), "CIRCULAR\nplain");
}

TEST(PageTextAssembly, TextAtThirtyDegreesReadsInLines) {
  Page page;
  page.show("slanted one", 100, 100, 30);
  page.show("slanted two", 100 + 14 * std::sin(std::numbers::pi / 6), 100 - 14 * std::cos(std::numbers::pi / 6), 30);
  page.show("top", 20, 290);
  const PageText text = page.finish();
  EXPECT_EQ(text.text(), "top\nslanted one\nslanted two");
  EXPECT_EQ(text.lines, (std::vector<std::uint32_t>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

TEST(PageTextAssembly, BuilderSkipsTakenAndOutOfRangeGlyphs) {
  std::vector<DeviceGlyph> pool(3);
  for (std::size_t i = 0; i < pool.size(); ++i) pool[i].glyph.text = std::string(1, static_cast<char>('a' + i));
  PageTextBuilder builder(std::move(pool));
  const std::size_t first[] = {1, 7, 0};
  const std::uint32_t lines[] = {0, 0, 1};
  const std::uint8_t flags[] = {0, 0, 0};
  builder.append_group(first, lines, flags);
  const std::size_t second[] = {0, 2};
  const std::uint32_t zeros[] = {0, 0};
  builder.append_group(second, zeros, flags);
  const PageText text = std::move(builder).finish(true);
  EXPECT_EQ(text.text_range(0, 9), "b\na\nc");
  EXPECT_EQ(text.lines, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_TRUE(text.incomplete);
}

TEST(PageTextAssembly, DeviceResults) {
  {
    Page page;
    page.show("x", 20, 20);
    page.device().mark_incomplete();
    EXPECT_TRUE(page.finish().incomplete);
  }
  {
    TextExtractionOptions options;
    options.exclude_code = true;
    TextDevice device(text_page_frame({0, 0, 400, 300}, {0, 0, 400, 300}, 1, 0), options, {});
    device.begin_marked_content("Span", {});
    device.begin_replacement_text("ab");
    GlyphEvent g;
    g.unicode = "a";
    g.glyph_transform = {10, 0, 0, 10, 20, 20};
    g.font_width = 500;
    device.draw_glyph(g);
    device.begin_marked_content("Code", {});
    device.draw_glyph(g);
    const auto r = device.finish();  // closes both: the span is still open
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), kMixedExclusion);
  }
}

}  // namespace
}  // namespace pdfdrell::render
