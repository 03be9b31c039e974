#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

DocTab painted_tab() {
  DocTab tab;
  tab.page_count = 10;
  tab.current_page = 3;
  tab.view_rect = {10, 20, 810, 620};
  tab.page_placements = {{3, {{100, 0, 500, 500}, 612, 792, 0}},
                         {4, {{100, 514, 500, 1014}, 612, 792, 0}}};
  return tab;
}

TEST(Zoom, ClampsAndIgnoresNonFinite) {
  struct Case {
    float asked, got;
  };
  for (const Case& c : {Case{0, kMinZoom}, Case{0.01f, kMinZoom}, Case{1000, kMaxZoom}, Case{2, 2}}) {
    DocTab tab = painted_tab();
    tab.zoom_at_point(c.asked, 200, 200);
    EXPECT_EQ(tab.zoom, c.got) << c.asked;
    EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  }
  DocTab tab = painted_tab();
  tab.zoom_at_point(std::nanf(""), 200, 200);
  tab.zoom_at_point(2, INFINITY, 200);
  EXPECT_EQ(tab.zoom, 1);
  EXPECT_FALSE(tab.pending_page_point);
}

TEST(Zoom, AnchorsAtThePointedPage) {
  DocTab tab = painted_tab();
  tab.zoom_at_point(2, 300, 125);
  ASSERT_TRUE(tab.pending_page_point);
  EXPECT_EQ(*tab.pending_page_point, (PagePoint{3, 0.5f, 0.25f, 290, 105}));
  // Over the gap between two pages: the nearer page, fractions outside 0..1.
  tab = painted_tab();
  tab.zoom_at_point(2, 300, 510);
  ASSERT_TRUE(tab.pending_page_point);
  EXPECT_EQ(tab.pending_page_point->page, 4u);
  EXPECT_LT(tab.pending_page_point->fy, 0);
  // The same zoom while fitting the width still fixes the zoom and anchors.
  tab = painted_tab();
  tab.zoom_at_point(1, 300, 125);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  EXPECT_TRUE(tab.pending_page_point);
  // Already fixed at that zoom: nothing.
  tab.pending_page_point.reset();
  tab.zoom_at_point(1, 300, 125);
  EXPECT_FALSE(tab.pending_page_point);
}

TEST(Zoom, FocusPointStaysInTheMiddle) {
  DocTab tab = painted_tab();
  tab.focus_point = FocusPoint{4, 0.3f, 0.6f};
  tab.zoom_step(true);
  EXPECT_EQ(tab.zoom, 1.25f);
  EXPECT_EQ(*tab.pending_page_point, (PagePoint{4, 0.3f, 0.6f, 400, 300}));
}

TEST(Zoom, BeforeTheFirstFrameOnlyScrollsToTheCurrentPage) {
  DocTab tab;
  tab.current_page = 2;
  tab.zoom_keep_center(3);
  EXPECT_EQ(tab.zoom, 3);
  EXPECT_FALSE(tab.pending_page_point);
  EXPECT_EQ(tab.pending_page_reveal, (PageReveal{2, 0}));
}

TEST(Zoom, StepsThroughPresets) {
  struct Case {
    float from;
    bool in;
    float to;
  };
  const Case cases[] = {{1, true, 1.25f},   {1, false, 0.75f}, {0.995f, true, 1.25f},
                        {32, true, 32},      {40, true, 40},     {0.1f, false, 0.1f},
                        {0.09f, false, 0.09f}, {64, false, 32},  {0.08f, true, 0.1f}};
  for (const Case& c : cases) {
    DocTab tab = painted_tab();
    tab.zoom = c.from;
    tab.zoom_step(c.in);
    EXPECT_FLOAT_EQ(tab.zoom, c.to) << c.from << (c.in ? " in" : " out");
  }
  // Zooming keeps the centre of the view in place.
  DocTab tab = painted_tab();
  tab.zoom_step(true);
  ASSERT_TRUE(tab.pending_page_point);
  EXPECT_FLOAT_EQ(tab.pending_page_point->sx, 400);
  EXPECT_FLOAT_EQ(tab.pending_page_point->sy, 300);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
