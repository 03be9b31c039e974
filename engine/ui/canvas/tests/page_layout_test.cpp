#include "engine/ui/canvas/page_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pdfdrell::ui::canvas {
namespace {

LayoutInput base(std::span<const PageSize> pages) {
  LayoutInput in;
  in.pages = pages;
  in.view_width = 1000;
  return in;
}

TEST(PageLayout, ContinuousPagesStackCentredWithGaps) {
  const std::vector<PageSize> pages = {{612, 792}, {300, 400}, {612, 792}};
  LayoutInput in = base(pages);
  in.zoom = 0.75f;  // k = 1: points on screen equal PDF points
  const PageLayout layout = layout_pages(in);
  ASSERT_EQ(layout.pages.size(), 3u);
  EXPECT_FLOAT_EQ(layout.content_width, 1000);
  EXPECT_EQ(layout.pages[0], (LayoutRect{194, 28, 806, 820}));
  EXPECT_EQ(layout.pages[1], (LayoutRect{350, 834, 650, 1234}));
  EXPECT_FLOAT_EQ(layout.pages[2].y0, 1248);
}

TEST(PageLayout, PageWiderThanTheViewStartsAtTheMargin) {
  const std::vector<PageSize> pages = {{1200, 100}};
  LayoutInput in = base(pages);
  in.zoom = 0.75f;
  const PageLayout layout = layout_pages(in);
  EXPECT_FLOAT_EQ(layout.content_width, 1340);
  EXPECT_FLOAT_EQ(layout.pages[0].x0, 70);
}

TEST(PageLayout, SinglePageContentIsAsWideAsTheCurrentPage) {
  const std::vector<PageSize> pages = {{400, 100}, {2000, 100}};
  LayoutInput in = base(pages);
  in.zoom = 0.75f;
  in.continuous = false;
  in.current_page = 0;
  EXPECT_FLOAT_EQ(layout_pages(in).content_width, 1000);
  in.current_page = 1;
  EXPECT_FLOAT_EQ(layout_pages(in).content_width, 2140);
  in.current_page = 7;  // beyond the end counts as the last page
  EXPECT_FLOAT_EQ(layout_pages(in).content_width, 2140);
}

TEST(PageLayout, QuarterTurnSwapsSides) {
  const std::vector<PageSize> pages = {{600, 300}};
  LayoutInput in = base(pages);
  in.zoom = 0.75f;
  in.rotation = 270;
  const LayoutRect r = layout_pages(in).pages[0];
  EXPECT_FLOAT_EQ(r.width(), 300);
  EXPECT_FLOAT_EQ(r.height(), 600);
}

TEST(PageLayout, WithoutGapsPagesSpanWholeDevicePixels) {
  const std::vector<PageSize> pages = {{611.3f, 791.7f}, {300.1f, 200.2f}, {612, 792}};
  LayoutInput in = base(pages);
  in.zoom = 1.1f;
  in.page_gaps = false;
  in.pixels_per_point = 1.25f;
  const PageLayout layout = layout_pages(in);
  for (const LayoutRect& r : layout.pages) {
    const float w = r.width() * 1.25f, h = r.height() * 1.25f;
    EXPECT_NEAR(w, std::round(w), 1e-3);
    EXPECT_NEAR(h, std::round(h), 1e-3);
  }
  // Pages touch: no gap between them.
  EXPECT_FLOAT_EQ(layout.pages[1].y0, layout.pages[0].y1);
}

TEST(PageLayout, TwoUpWithCoverPage) {
  const std::vector<PageSize> pages(4, PageSize{300, 400});
  LayoutInput in = base(pages);
  in.zoom = 0.75f;
  in.two_page = true;
  in.cover_page = true;
  const PageLayout layout = layout_pages(in);
  ASSERT_EQ(layout.pages.size(), 4u);
  // The cover stands in the right-hand column, gap / 2 right of the centre line.
  EXPECT_FLOAT_EQ(layout.pages[0].x0, 507);
  EXPECT_FLOAT_EQ(layout.pages[0].y0, 28);
  // Row (2, 3) side by side below it, centred as a pair.
  EXPECT_FLOAT_EQ(layout.pages[1].y0, 442);
  EXPECT_FLOAT_EQ(layout.pages[2].y0, 442);
  EXPECT_FLOAT_EQ(layout.pages[1].x0, (1000 - 614) / 2.0f);
  EXPECT_FLOAT_EQ(layout.pages[2].x0, layout.pages[1].x1 + 14);
  // Page 4 alone in the last row, centred.
  EXPECT_FLOAT_EQ(layout.pages[3].x0, 350);
  EXPECT_FLOAT_EQ(layout.pages[3].y0, 856);
}

TEST(PageLayout, TwoUpCentresPagesOfARowVertically) {
  const std::vector<PageSize> pages = {{300, 400}, {300, 200}};
  LayoutInput in = base(pages);
  in.zoom = 0.75f;
  in.two_page = true;
  const PageLayout layout = layout_pages(in);
  EXPECT_FLOAT_EQ(layout.pages[1].y0, 28 + 100);
  EXPECT_FLOAT_EQ(layout.content_width, 1000);
}

TEST(PageLayout, ZoomScalesPagesByFourThirds) {
  const std::vector<PageSize> pages = {{612, 792}};
  LayoutInput in = base(pages);
  in.zoom = 2;
  const LayoutRect r = layout_pages(in).pages[0];
  EXPECT_FLOAT_EQ(r.width(), 612 * 2 * 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(r.x0, 70);  // 1632 + 140 > 1000
}

TEST(PageLayout, NoPages) {
  LayoutInput in = base({});
  const PageLayout layout = layout_pages(in);
  EXPECT_TRUE(layout.pages.empty());
  EXPECT_FLOAT_EQ(layout.content_width, 1000);
}

TEST(SpreadPages, Cases) {
  struct Case {
    bool two, cover;
    std::uint64_t current, count;
    std::vector<std::uint64_t> spread;
  };
  const Case cases[] = {
      {true, true, 4, 10, {3, 4}},  {true, true, 9, 10, {9}},   {true, true, 0, 10, {0}},
      {true, false, 5, 6, {4, 5}},  {true, false, 12, 7, {6}},  {false, false, 3, 10, {3}},
      {false, false, 30, 10, {9}},  {true, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.two << c.cover << " " << c.current << "/" << c.count);
    EXPECT_EQ(current_spread_pages(c.two, c.cover, c.current, c.count), c.spread);
  }
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
