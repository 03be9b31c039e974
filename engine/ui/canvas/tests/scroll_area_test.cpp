#include "engine/ui/canvas/scroll_area.h"

#include <gtest/gtest.h>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

struct Targets : ::testing::Test {
  std::vector<LayoutRect> pages = {{70, 28, 570, 728}, {70, 742, 570, 1442}, {70, 1456, 570, 2156}};
  ScrollTargetInput input() {
    ScrollTargetInput in;
    in.pages = pages;
    in.max_offset = {500, 5000};
    in.view_size = {800, 600};
    return in;
  }
};

TEST_F(Targets, FirstDisplaySetsBothAxes) {
  ScrollTargetInput in = input();
  in.first_display = true;
  EXPECT_EQ(scroll_targets(in), (ScrollTargets{0.0f, 0.0f}));
  in.first_display = false;
  EXPECT_EQ(scroll_targets(in), (ScrollTargets{}));
}

TEST_F(Targets, RevealOfAPageInViewMovesOnlyY) {
  ScrollTargetInput in = input();
  in.last_offset = {0, 0};
  in.reveal = PageReveal{1, 0, PageReveal::Horizontal::None};
  const ScrollTargets t = scroll_targets(in);
  EXPECT_FALSE(t.x);
  EXPECT_FLOAT_EQ(*t.y, 742 - 14);
  in.page_gaps = false;
  EXPECT_FLOAT_EQ(*scroll_targets(in).y, 742);
}

TEST_F(Targets, RevealCentresAPageOutOfView) {
  ScrollTargetInput in = input();
  in.last_offset = {400, 0};
  in.reveal = PageReveal{0, 0.5f, PageReveal::Horizontal::None};
  const ScrollTargets t = scroll_targets(in);
  EXPECT_FLOAT_EQ(*t.x, 0);
  EXPECT_FLOAT_EQ(*t.y, 28 - 14 + 350);
}

TEST_F(Targets, RightEdgeRevealOfAWideSpread) {
  pages = {{70, 28, 570, 728}, {584, 28, 1084, 728}};
  ScrollTargetInput in = input();
  in.pages = pages;
  in.max_offset = {1000, 1000};
  const std::uint64_t spread[] = {0, 1};
  in.spread = spread;
  in.reveal = PageReveal{1, 0, PageReveal::Horizontal::RightEdge};
  EXPECT_FLOAT_EQ(*scroll_targets(in).x, 1084 + 70 - 800);
}

TEST_F(Targets, PagePointWinsAndPointScrollFollows) {
  ScrollTargetInput in = input();
  in.content_start = 10;
  in.pending_scroll_offset = std::array<float, 2>{5, 5};
  in.page_point = PagePoint{2, 0.5f, 0.25f, 100, 50};
  ScrollTargets t = scroll_targets(in);
  EXPECT_FLOAT_EQ(*t.x, 70 + 250 - 100);
  EXPECT_FLOAT_EQ(*t.y, 1456 - 10 + 175 - 50);
  in.point_scroll = PointScroll{std::nullopt, 0.0f, 0, 0, 20};
  t = scroll_targets(in);
  EXPECT_FLOAT_EQ(*t.x, 220);  // the axis without a fraction is left as it was
  EXPECT_FLOAT_EQ(*t.y, 0);    // 28 - 10 - 20 clamps to 0
  in.page_point.reset();
  in.point_scroll = PointScroll{std::nullopt, 0.5f, 99, 0, 0};  // clamped to the last page
  EXPECT_FLOAT_EQ(*scroll_targets(in).y, 1456 - 10 + 350);
}

TEST(AfterPageView, EdgesMotionAndDirection) {
  panes::DocTab tab;
  tab.continuous = false;
  tab.page_gaps = true;
  const std::uint64_t spread[] = {4};
  PageViewReadback rb;
  rb.offset = {0, 15};
  rb.max_offset = {0, 300};
  rb.view_size = {800, 600};
  rb.candidates = spread;
  rb.now = 1;
  tab.last_view_size = {800, 600};
  tab.last_scroll_offset = {0, 13};
  PageViewAfter after = after_page_view(tab, rb);
  ASSERT_TRUE(tab.edge_state);
  EXPECT_EQ(tab.edge_state->edge_page, 4u);
  EXPECT_TRUE(tab.edge_state->at_top);
  EXPECT_FALSE(after.moved);  // exactly 2 points
  EXPECT_EQ(tab.scroll_direction, 1);
  rb.offset = {0, 15.5f + 2.01f};
  tab.last_scroll_offset = {0, 15.5f};
  after = after_page_view(tab, rb);
  EXPECT_FALSE(tab.edge_state->at_top);
  EXPECT_TRUE(after.moved);
  EXPECT_DOUBLE_EQ(tab.scroll_settle_until, 1.25);
  rb.view_size = {700, 600};  // a resize forgets the direction
  after_page_view(tab, rb);
  EXPECT_EQ(tab.scroll_direction, 0);
  tab.continuous = true;
  after_page_view(tab, rb);
  EXPECT_FALSE(tab.edge_state);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
