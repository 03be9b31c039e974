#include "engine/ui/canvas/full_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

struct Show {
  Show() {
    tab.page_count = 3;
    tab.page_placements = {{0, {{0, 0, 100, 100}, 612, 792, 0}}};
  }
  void draw(std::uint64_t page) {
    auto texture = window.context.load_texture("p", 1, 1, std::vector<std::uint32_t>{0});
    tab.image_cache.pages[page] = CachedImage{std::move(*texture), 1};
  }
  FullScreenOutcome frame(double now, std::optional<std::array<float, 2>> pointer = std::nullopt) {
    FullScreenFrame f;
    f.now = now;
    f.display_times = times;
    f.pointer_over_canvas = pointer;
    return full_screen_timing(tab, f, window.context);
  }
  testing::FakeWindow window;
  DocTab tab;
  std::vector<PageDisplayTime> times;
};

TEST(FullScreen, DisplayTimeCountsFromTheFirstDrawnFrame) {
  Show show;
  show.times = {{0, 5.0f}, {1, 0.0f}};
  show.frame(10);  // not drawn yet: not armed
  EXPECT_FALSE(show.tab.shown_since.armed);
  show.draw(0);
  show.frame(12);
  EXPECT_TRUE(show.tab.shown_since.armed);
  EXPECT_EQ(show.tab.shown_since.time, 12);
  show.frame(16.9);
  EXPECT_EQ(show.tab.current_page, 0u);
  show.frame(17.0);
  EXPECT_EQ(show.tab.current_page, 1u);
  // Page 1 has a display time of 0: it moves on in the frame it first counts
  // as shown.
  show.tab.page_placements = {{1, {{0, 0, 100, 100}, 612, 792, 0}}};
  show.frame(17.1);
  EXPECT_EQ(show.tab.current_page, 1u);  // not drawn yet
  show.draw(1);
  show.frame(17.2);
  EXPECT_EQ(show.tab.current_page, 2u);
}

TEST(FullScreen, OddDisplayTimes) {
  struct Case {
    std::optional<float> seconds;
    double at;
    bool advances;
  };
  const Case cases[] = {{100000.0f, 86399, false}, {100000.0f, 86400, true}, {-1.0f, 1e9, false},
                        {NAN, 1e9, false},          {INFINITY, 1e9, false},   {std::nullopt, 1e9, false},
                        {1e-40f, 1e9, false}};
  for (const Case& c : cases) {
    Show show;
    show.times = {{0, c.seconds}};
    show.draw(0);
    show.frame(0);
    show.frame(c.at);
    EXPECT_EQ(show.tab.current_page == 1, c.advances) << c.seconds.value_or(-2) << " at " << c.at;
  }
  // The last page never advances.
  Show last;
  last.tab.current_page = 2;
  last.tab.page_placements.clear();
  last.times = {{2, 0.0f}};
  last.draw(2);
  last.frame(0);
  last.frame(100);
  EXPECT_EQ(last.tab.current_page, 2u);
}

TEST(FullScreen, IdlePointerHidesAfterThreeSeconds) {
  Show show;
  EXPECT_FALSE(show.frame(1.0, std::array<float, 2>{5, 5}).hide_pointer);
  EXPECT_FALSE(show.frame(3.9, std::array<float, 2>{5, 5}).hide_pointer);
  EXPECT_TRUE(show.frame(4.0, std::array<float, 2>{5, 5}).hide_pointer);
  // Any movement restarts the wait.
  EXPECT_FALSE(show.frame(4.1, std::array<float, 2>{5, 5.01f}).hide_pointer);
  EXPECT_TRUE(show.frame(7.1, std::array<float, 2>{5, 5.01f}).hide_pointer);
  // Outside the canvas it is never hidden, and tracking starts over.
  EXPECT_FALSE(show.frame(20).hide_pointer);
  EXPECT_FALSE(show.frame(21, std::array<float, 2>{5, 5.01f}).hide_pointer);
  leave_full_screen_timing(show.tab);
  EXPECT_FALSE(show.tab.pointer_idle.tracking);
  EXPECT_FALSE(show.tab.shown_since.armed);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
