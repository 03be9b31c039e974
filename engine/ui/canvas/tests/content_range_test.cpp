#include "engine/ui/canvas/content_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pdfdrell::ui::canvas {
namespace {

TEST(ContentRange, ShortPageIsCentredOnDevicePixels) {
  const LayoutRect pages[] = {{70, 28, 570, 428}};
  const std::uint64_t spread[] = {0};
  const ContentRange r = vertical_content_range(pages, false, spread, 601, 1.5f);
  EXPECT_FLOAT_EQ(r.extent, 601);
  // Centre 228 - 300.5 = -72.5, snapped to whole pixels of 1/1.5 point.
  const float pixels = r.start * 1.5f;
  EXPECT_NEAR(pixels, std::round(pixels), 1e-4);
  EXPECT_NEAR(r.start, -72.5f, 0.34f);
}

TEST(ContentRange, TallPageGetsMargins) {
  const LayoutRect pages[] = {{70, 28, 570, 1028}};
  const std::uint64_t spread[] = {0};
  const ContentRange single = vertical_content_range(pages, false, spread, 600, 1);
  EXPECT_FLOAT_EQ(single.start, 0);  // top - 28
  EXPECT_FLOAT_EQ(single.extent, 1056);
  const ContentRange continuous = vertical_content_range(pages, true, spread, 600, 1);
  EXPECT_FLOAT_EQ(continuous.start, 0);
  EXPECT_FLOAT_EQ(continuous.extent, 1056);  // bottom + 28
}

TEST(ContentRange, PagedLayoutLooksAtTheSpreadOnly) {
  const LayoutRect pages[] = {{0, 28, 10, 1028}, {0, 1042, 10, 2042}};
  const std::uint64_t spread[] = {1, 5};  // an index past the layout is skipped
  const ContentRange r = vertical_content_range(pages, false, spread, 600, 1);
  EXPECT_FLOAT_EQ(r.start, 1042 - 28);
  EXPECT_FLOAT_EQ(r.extent, 1056);
  EXPECT_FLOAT_EQ(vertical_content_range(pages, false, {}, 600, 1).extent, 0);
}

TEST(ContentRange, BadPixelsPerPointGivesNoTolerance) {
  const LayoutRect pages[] = {{0, 0, 10, 600.4f}};
  const std::uint64_t spread[] = {0};
  EXPECT_FLOAT_EQ(vertical_content_range(pages, false, spread, 600, 1).extent, 600);
  EXPECT_FLOAT_EQ(vertical_content_range(pages, false, spread, 600, std::nanf("")).extent, 656.4f);
}

TEST(ScrollSamples, MergeAndPrune) {
  std::vector<ScrollSample> samples;
  push_scroll_sample(samples, 1.0, 1, 2);
  push_scroll_sample(samples, 1.0, 1, 2);
  push_scroll_sample(samples, 1.05, 0, std::numeric_limits<float>::infinity());
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_FLOAT_EQ(samples[0].dy, 4);
  push_scroll_sample(samples, 1.15, 0, 1);
  ASSERT_EQ(samples.size(), 1u);  // 0.15 s older: dropped
  EXPECT_DOUBLE_EQ(samples[0].time, 1.15);
}

TEST(ReleaseVelocity, Cases) {
  struct Case {
    const char* what;
    std::vector<ScrollSample> samples;
    double now;
    float speed;
  };
  const Case cases[] = {
      {"steady fling", {{0.0, 0, 10}, {0.01, 0, 10}, {0.02, 0, 10}}, 0.02, 1000},
      {"newest 60 ms old", {{0.0, 0, 10}, {0.01, 0, 10}}, 0.07, 0},
      {"newest 50 ms old", {{0.0, 0, 10}, {0.01, 0, 10}}, 0.06, 1000},
      {"one sample", {{0.0, 0, 10}}, 0.0, 0},
      {"all at one time", {{0.5, 0, 10}, {0.5, 0, 10}}, 0.5, 0},
      {"too slow", {{0.0, 0, 1}, {0.01, 0, 1}}, 0.01, 0},
      {"capped", {{0.0, 0, 100}, {0.005, 0, 100}}, 0.005, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto v = release_velocity(c.samples, c.now);
    EXPECT_NEAR(std::hypot(v[0], v[1]), c.speed, 1);
    if (c.speed > 0) {
      EXPECT_GT(v[1], 0);  // the direction is kept
    }
  }
}

struct Glide : ::testing::Test {
  MomentumState state;
  MomentumStep frame(double now, std::vector<WheelEvent> events = {}, bool press = false) {
    MomentumFrame f;
    f.wheel_events = events;
    f.now = now;
    f.pointer_over_pages = true;
    f.any_press = press;
    return run_momentum(state, f);
  }
  void fling() {
    WheelEvent e{WheelUnit::Points, 0, 20, WheelPhase::Start, {}};
    frame(0.0, {e});
    e.phase = WheelPhase::Move;
    frame(0.01, {e});
    frame(0.02, {e});
    e = {WheelUnit::Points, 0, 0, WheelPhase::End, {}};
    frame(0.02, {e});
  }
};

TEST_F(Glide, FlingGlidesAndDecays) {
  fling();
  ASSERT_TRUE(state.gliding());
  EXPECT_NEAR(state.momentum_velocity[1], 2000, 1);
  const MomentumStep first = frame(0.036);
  const float k = std::exp(-0.016f / 0.35f);
  EXPECT_NEAR(first.step[1], 2000 * 0.35f * (1 - k), 0.05f);
  EXPECT_TRUE(first.wants_repaint);
  double t = 0.036;
  for (int i = 0; i < 400 && state.gliding(); ++i) frame(t += 0.016);
  EXPECT_FALSE(state.gliding());
}

TEST_F(Glide, ModifiedOrLineEventsEmptyTheHistory) {
  WheelEvent e{WheelUnit::Points, 0, 20, WheelPhase::Start, {}};
  frame(0.0, {e});
  e.phase = WheelPhase::Move;
  e.modifiers.ctrl = true;
  frame(0.01, {e});
  EXPECT_TRUE(state.scroll_samples.empty());
  e = {WheelUnit::Lines, 0, 1, WheelPhase::Move, {}};
  frame(0.0, {{WheelUnit::Points, 0, 5, WheelPhase::Start, {}}});
  frame(0.01, {e});
  EXPECT_TRUE(state.scroll_samples.empty());
}

TEST_F(Glide, StopsOnPressWheelAndFrameGap) {
  fling();
  frame(0.03, {}, true);
  EXPECT_FALSE(state.gliding());
  fling();
  frame(0.03, {{WheelUnit::Lines, 0, 1, WheelPhase::Move, {}}});
  EXPECT_FALSE(state.gliding());
  fling();
  const MomentumStep gap = frame(0.17);
  EXPECT_FALSE(state.gliding());
  EXPECT_EQ(gap.step[1], 0);
}

TEST_F(Glide, ReleaseOutsideThePagesDoesNotGlide) {
  WheelEvent e{WheelUnit::Points, 0, 20, WheelPhase::Start, {}};
  frame(0.0, {e});
  e.phase = WheelPhase::Move;
  frame(0.01, {e});
  MomentumFrame f;
  const WheelEvent end{WheelUnit::Points, 0, 0, WheelPhase::End, {}};
  f.wheel_events = std::span(&end, 1);
  f.now = 0.02;
  f.pointer_over_pages = false;
  run_momentum(state, f);
  EXPECT_FALSE(state.gliding());
}

TEST_F(Glide, StallAtTheEndStopsAfterTwoFrames) {
  fling();
  const MomentumStep s = frame(0.036);
  momentum_stall_check(state, s.step, 0.0f);
  EXPECT_TRUE(state.gliding());
  momentum_stall_check(state, s.step, 0.005f);
  EXPECT_FALSE(state.gliding());
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
