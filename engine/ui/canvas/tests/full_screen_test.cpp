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
    f.transitions = transitions;
    f.pointer_over_canvas = pointer;
    return full_screen_timing(tab, f, window.context);
  }
  testing::FakeWindow window;
  DocTab tab;
  std::vector<PageDisplayTime> times;
  std::vector<PageTransitionEntry> transitions;
  // Shows `page` alone where page 0 was, as a page change in single layout does.
  void go_to(std::uint64_t page) {
    tab.current_page = page;
    tab.page_placements = {{page, {{0, 0, 100, 100}, 612, 792, 0}}};
  }
};

PageTransitionEntry wipe(std::uint64_t page, float duration) {
  PageTransitionEntry entry;
  entry.page = page;
  entry.duration = duration;
  entry.style = 3;  // Wipe
  return entry;
}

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

TEST(FullScreen, TransitionsPlayForAtMostTenSeconds) {
  Show show;
  show.transitions = {wipe(1, 25)};
  show.draw(0);
  show.frame(0);
  ASSERT_TRUE(show.tab.shown_since.armed);
  show.go_to(1);
  auto out = show.frame(1);
  ASSERT_TRUE(show.tab.transition);
  EXPECT_EQ(show.tab.transition->duration, 10);
  EXPECT_EQ(show.tab.transition->outgoing_page, 0u);
  EXPECT_FALSE(show.tab.image_cache.pages.contains(0));  // held by the transition now
  // The incoming page has no image yet: the old page shows alone and the clock waits.
  ASSERT_TRUE(out.transition);
  EXPECT_TRUE(out.transition->pieces.incoming.empty());
  EXPECT_FALSE(show.tab.transition->clock_started);
  show.draw(1);
  out = show.frame(2);  // the clock starts
  ASSERT_TRUE(out.transition);
  EXPECT_TRUE(show.tab.transition->clock_started);
  out = show.frame(7);
  ASSERT_TRUE(out.transition);
  ASSERT_EQ(out.transition->pieces.incoming.size(), 1u);
  EXPECT_FLOAT_EQ(out.transition->pieces.incoming[0].target.x1, 50);  // half way across
  EXPECT_FALSE(show.tab.shown_since.armed);
  out = show.frame(12);
  EXPECT_FALSE(out.transition);
  EXPECT_FALSE(show.tab.transition);
  EXPECT_TRUE(show.tab.shown_since.armed);
  EXPECT_EQ(show.tab.shown_since.time, 12);  // display times count from here
}

TEST(FullScreen, TransitionsThatCannotPlay) {
  struct Case {
    const char* what;
    PageTransitionEntry entry;
    bool two_up;
    std::uint16_t rotation;
    bool plays;
  };
  PageTransitionEntry r = wipe(1, 1);
  r.style = 6;  // "R"
  PageTransitionEntry none = wipe(1, 1);
  none.style = kNoTransitionStyle;
  const Case cases[] = {
      {"wipe", wipe(1, 1), false, 0, true},        {"R", r, false, 0, false},
      {"no style", none, false, 0, false},         {"zero duration", wipe(1, 0), false, 0, false},
      {"endless", wipe(1, INFINITY), false, 0, false}, {"two-up", wipe(1, 1), true, 0, false},
      {"rotated", wipe(1, 1), false, 90, false},
  };
  for (const Case& c : cases) {
    Show show;
    show.transitions = {c.entry};
    show.tab.two_pages = c.two_up;
    show.tab.rotation = c.rotation;
    show.draw(0);
    show.draw(1);
    show.frame(0);
    show.go_to(1);
    show.frame(1);
    EXPECT_EQ(show.tab.transition.has_value(), c.plays) << c.what;
    EXPECT_EQ(show.tab.shown_since.armed, !c.plays) << c.what;
  }
  // A transition to a page that failed to render is cancelled at once.
  Show failed;
  failed.transitions = {wipe(1, 1)};
  failed.draw(0);
  failed.frame(0);
  failed.go_to(1);
  failed.tab.image_cache.failed_pages[1] = "broken";
  EXPECT_FALSE(failed.frame(1).transition);
  EXPECT_FALSE(failed.tab.transition);
  EXPECT_TRUE(failed.tab.shown_since.armed);
}

TEST(FullScreen, APageChangeDuringATransitionStartsFromItsIncomingPage) {
  Show show;
  show.tab.page_count = 5;
  show.transitions = {wipe(1, 2), wipe(2, 2)};
  show.draw(0);
  show.frame(0);
  show.go_to(1);
  show.draw(1);
  show.frame(1);
  ASSERT_TRUE(show.tab.transition);
  show.go_to(2);
  show.frame(1.5);
  ASSERT_TRUE(show.tab.transition);
  EXPECT_EQ(show.tab.transition->outgoing_page, 1u);
  EXPECT_EQ(show.tab.transition->incoming_page, 2u);
  leave_full_screen_timing(show.tab);
  EXPECT_FALSE(show.tab.transition);
}

TEST(FullScreen, EffectsByName) {
  EXPECT_TRUE(transition_effect("R", 0, 0, 0, 0, 1).empty());
  EXPECT_TRUE(transition_effect("Zoom", 0, 0, 0, 0, 1).empty());
  EXPECT_EQ(transition_style_name(11), "Fade");
  EXPECT_EQ(transition_style_name(12), "");
  const TransitionEffect push = transition_effect("Push", 1, 1, 1, -90, 0);
  EXPECT_EQ(push.kind, TransitionEffect::Kind::Push);
  EXPECT_TRUE(push.vertical);
  EXPECT_TRUE(push.outward);
  EXPECT_EQ(push.direction, 270);
  EXPECT_EQ(push.scale, 1);
  // Fades blend; a finished frame shows the incoming image whole.
  const SurfaceRect r{0, 0, 10, 10};
  const auto fade = transition_frame(transition_effect("Fade", 0, 0, 0, 0, 1), 0.25f, r, r);
  ASSERT_EQ(fade.incoming.size(), 1u);
  EXPECT_FLOAT_EQ(fade.incoming[0].alpha, 0.25f);
  const auto split = transition_frame(transition_effect("Split", 0, 0, 0, 0, 1), 1.0f, r, r);
  float covered = 0;
  for (const TransitionPiece& piece : split.incoming) covered += piece.target.width();
  EXPECT_FLOAT_EQ(covered, 10);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
