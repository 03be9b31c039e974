#include "engine/ui/canvas/navigation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

DocTab tab_of(std::uint64_t pages) {
  DocTab tab;
  tab.page_count = pages;
  return tab;
}

std::vector<render::PageInfo> letter_pages(std::size_t n) {
  render::PageInfo letter;
  letter.crop_box = {0, 0, 612, 792};
  return std::vector<render::PageInfo>(n, letter);
}

TEST(Navigation, PageJumpClampsAndKeepsHistory) {
  DocTab tab = tab_of(5);
  tab.momentum_velocity = {3, 4};
  tab.focus_point = FocusPoint{1, 0.5f, 0.5f};
  tab.pending_point_scroll = PointScroll{0.1f, 0.2f, 1, 0, 0};
  tab.notch_y = {1.0, 3, 1};
  tab.go_to_page(10);
  EXPECT_EQ(tab.current_page, 4u);
  EXPECT_EQ(tab.pending_page_reveal, (PageReveal{4, 0}));
  EXPECT_EQ(tab.back_history, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(tab.momentum_velocity, (std::array<float, 2>{0, 0}));
  EXPECT_FALSE(tab.focus_point);
  EXPECT_FALSE(tab.pending_point_scroll);
  EXPECT_EQ(tab.notch_y, NotchState{});

  DocTab empty = tab_of(0);
  empty.go_to_page(3);
  EXPECT_EQ(empty.current_page, 0u);
  EXPECT_TRUE(empty.back_history.empty());

  // Going to the current page scrolls it to its top but records nothing.
  tab.pending_page_reveal.reset();
  tab.go_to_page(4);
  EXPECT_EQ(tab.back_history.size(), 1u);
  EXPECT_TRUE(tab.pending_page_reveal);
}

TEST(Navigation, HistoryBackAndForward) {
  DocTab tab = tab_of(300);
  tab.go_to_page(1);  // A = 1
  tab.go_to_page(2);  // B = 2
  tab.go_to_page(1);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_TRUE(tab.history_step(false));
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_EQ(tab.forward_history, (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(tab.history_step(true));
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_FALSE(tab.history_step(true));
  tab.history_step(false);
  tab.go_to_page(7);
  EXPECT_TRUE(tab.forward_history.empty());

  DocTab many = tab_of(300);
  for (std::uint64_t p = 1; p <= 201; ++p) many.go_to_page(p);
  EXPECT_EQ(many.back_history.size(), 200u);
  EXPECT_EQ(many.back_history.front(), 1u);
}

TEST(Navigation, PageJumpEndsARunningSearchJump) {
  DocTab tab = tab_of(10);
  tab.open_find_bar();
  tab.find->jump_page = 3;
  tab.find->view_moved = true;
  tab.go_to_page(5);
  EXPECT_FALSE(tab.find->jump_page);
  EXPECT_FALSE(tab.find->view_moved);
  EXPECT_TRUE(tab.find->jump_finished);
}

TEST(Navigation, TypedPageNumbersAndLabels) {
  struct Case {
    std::string_view typed;
    bool accepted;
    std::uint64_t page;
  };
  const std::vector<std::string> labels = {"i", "ii", "1", "2"};
  const Case cases[] = {
      {"II", true, 1}, {"1", true, 2}, {" (3) ", true, 2}, {"\u00a0ii\u3000", true, 1},
      {"+4", true, 3}, {"0", false, 0}, {"+", false, 0},  {"-3", false, 0},
      {"12a", false, 0}, {"5", false, 0}, {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    DocTab tab = tab_of(4);
    EXPECT_EQ(tab.go_to_typed_page(c.typed, labels), c.accepted) << c.typed;
    EXPECT_EQ(tab.current_page, c.accepted ? c.page : 0u) << c.typed;
  }
  DocTab tab = tab_of(10);
  EXPECT_TRUE(tab.go_to_typed_page(" (7) ", {}));
  EXPECT_EQ(tab.current_page, 6u);
  EXPECT_EQ(tab.page_number_text(std::nullopt), "7");
  EXPECT_EQ(tab.page_number_text("vii"), "vii");
  // The text already shown accepts without moving.
  tab.pending_page_reveal.reset();
  EXPECT_TRUE(tab.go_to_typed_page("7", {}));
  EXPECT_FALSE(tab.pending_page_reveal);
  // A label past the page count names no page.
  DocTab short_tab = tab_of(2);
  EXPECT_FALSE(short_tab.go_to_typed_page("1", labels));
}

TEST(Navigation, StepPageBySpreads) {
  struct Case {
    bool two_pages, cover;
    std::uint64_t from;
    bool forward;
    std::uint64_t to;
  };
  const Case cases[] = {
      {false, false, 0, false, 0}, {false, false, 9, true, 9}, {false, false, 4, true, 5},
      {true, true, 0, true, 1},    {true, true, 2, true, 3},   {true, true, 2, false, 0},
      {true, false, 3, false, 0},  {true, false, 1, true, 2},  {true, false, 8, true, 8},
      {true, true, 1, false, 0},   {true, false, 1, false, 1},
  };
  for (const Case& c : cases) {
    DocTab tab = tab_of(10);
    tab.two_pages = c.two_pages;
    tab.cover_page = c.cover;
    tab.current_page = c.from;
    tab.step_page(c.forward);
    EXPECT_EQ(tab.current_page, c.to) << c.two_pages << c.cover << " from " << c.from;
  }
}

TEST(Navigation, DestinationZoomsAndPointScrolls) {
  const auto pages = letter_pages(5);
  DocTab tab = tab_of(5);
  tab.pending_page_point = PagePoint{};
  tab.go_to_destination(2, DestinationView::xyz(306, 396, 500), pages);
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_EQ(tab.zoom, kMaxZoom);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  EXPECT_FALSE(tab.pending_page_point);
  ASSERT_TRUE(tab.pending_point_scroll);
  EXPECT_FLOAT_EQ(*tab.pending_point_scroll->fx, 0.5f);
  EXPECT_FLOAT_EQ(*tab.pending_point_scroll->fy, 0.5f);
  EXPECT_EQ(tab.pending_point_scroll->ox, 70);
  tab.go_to_destination(2, DestinationView::xyz(std::nullopt, std::nullopt, 0.01f), pages);
  EXPECT_EQ(tab.zoom, kMinZoom);
  // Neither left nor top, and nothing painted yet: no point scroll.
  EXPECT_FALSE(tab.pending_point_scroll);

  tab.go_to_destination(1, DestinationView::fit(), pages);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::FitPage);
  tab.go_to_destination(1, DestinationView::fit_v(std::nullopt), pages);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::FitHeight);
  EXPECT_FALSE(tab.pending_point_scroll);

  // FitH on a page shown at 90 degrees: the top lands across.
  tab.rotation = 90;
  tab.go_to_destination(1, DestinationView::fit_h(792 - 79.2f), pages);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::FitWidth);
  ASSERT_TRUE(tab.pending_point_scroll);
  ASSERT_TRUE(tab.pending_point_scroll->fx);
  EXPECT_FALSE(tab.pending_point_scroll->fy);
  EXPECT_NEAR(*tab.pending_point_scroll->fx, 0.9f, 1e-5);
}

TEST(Navigation, FitRectangleDestination) {
  const auto pages = letter_pages(3);
  DocTab tab = tab_of(3);
  tab.view_width = 1000;
  tab.view_height = 600;
  // 300 x 150 points: min(1000 / 400, 600 / 200) = 2.5.
  tab.go_to_destination(1, DestinationView::fit_r(100, 400, 400, 550), pages);
  EXPECT_FLOAT_EQ(tab.zoom, 2.5f);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  ASSERT_TRUE(tab.pending_point_scroll);
  EXPECT_FLOAT_EQ(*tab.pending_point_scroll->fx, 250.0f / 612);
  EXPECT_FLOAT_EQ(*tab.pending_point_scroll->fy, (792 - 475.0f) / 792);
  EXPECT_EQ(tab.pending_point_scroll->ox, 500);
  EXPECT_EQ(tab.pending_point_scroll->oy, 300);
  // Half a point square: the zoom stays, the rectangle is still centred.
  tab.zoom = 1;
  tab.zoom_mode = ZoomMode::FitWidth;
  tab.go_to_destination(1, DestinationView::fit_r(10, 10, 10.5f, 10.5f), pages);
  EXPECT_EQ(tab.zoom, 1);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::FitWidth);
  EXPECT_TRUE(tab.pending_point_scroll);
}

TEST(Navigation, XyzKeepsTheShownPositionOnAMissingAxis) {
  const auto pages = letter_pages(3);
  DocTab tab = tab_of(3);
  tab.view_rect = {0, 0, 800, 600};
  // Page 1 drawn at zoom 2 (1632 x 2112 points), its top 1000 points above
  // the view: it overflows the view both ways.
  tab.page_placements.push_back({1, {{-400, -1000, 1232, 1112}, 612, 792, 0}});
  tab.go_to_destination(1, DestinationView::xyz(std::nullopt, 100, std::nullopt), pages);
  ASSERT_TRUE(tab.pending_point_scroll);
  // Left: the point 70 points into the view, (470 / 1632) across the page.
  ASSERT_TRUE(tab.pending_point_scroll->fx);
  EXPECT_NEAR(*tab.pending_point_scroll->fx, 470.0f / 1632, 1e-4);
  EXPECT_NEAR(*tab.pending_point_scroll->fy, (792 - 100.0f) / 792, 1e-5);

  // A page that fits the view across keeps no horizontal anchor.
  tab.page_placements = {{1, {{100, -1000, 712, 1112}, 612, 792, 0}}};
  tab.go_to_destination(1, DestinationView::xyz(std::nullopt, 100, std::nullopt), pages);
  ASSERT_TRUE(tab.pending_point_scroll);
  EXPECT_FALSE(tab.pending_point_scroll->fx);
}

TEST(Navigation, PageRectangleIsCentred) {
  const auto pages = letter_pages(3);
  DocTab tab = tab_of(3);
  tab.go_to_page_rect(2, 0, 0, 612, 792, pages);
  EXPECT_EQ(tab.current_page, 2u);
  ASSERT_TRUE(tab.pending_point_scroll);
  EXPECT_FLOAT_EQ(*tab.pending_point_scroll->fx, 0.5f);
  EXPECT_EQ(tab.pending_point_scroll->ox, 400);
  tab.pending_point_scroll.reset();
  tab.go_to_page_rect(1, std::nanf(""), 0, 1, 1, pages);
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_FALSE(tab.pending_point_scroll);
}

TEST(Navigation, PageNumbers) {
  EXPECT_EQ(parse_page_number("+12"), 12u);
  EXPECT_EQ(parse_page_number("18446744073709551615"), 18446744073709551615u);
  EXPECT_FALSE(parse_page_number("18446744073709551616"));
  EXPECT_FALSE(parse_page_number(""));
  EXPECT_FALSE(parse_page_number("1 2"));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
