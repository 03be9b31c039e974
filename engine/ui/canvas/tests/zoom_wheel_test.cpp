#include "engine/ui/canvas/zoom_wheel.h"

#include <gtest/gtest.h>

namespace pdfdrell::ui::canvas {
namespace {

TEST(FitZoom, Modes) {
  const std::vector<PageSize> pages = {{612, 792}};
  FitInput in;
  in.pages = pages;
  in.view_width = 200;  // 200 - 140 = 60 counts as 100
  in.view_height = 800;
  EXPECT_FLOAT_EQ(fit_zoom(in), 100 / (612 * 4.0f / 3));
  in.view_width = 1000;
  in.mode = ZoomMode::FitPage;
  EXPECT_FLOAT_EQ(fit_zoom(in), std::min(860 / (612 * 4.0f / 3), 744 / (792 * 4.0f / 3)));
  in.mode = ZoomMode::Fixed;
  in.zoom = 100;
  EXPECT_FLOAT_EQ(fit_zoom(in), 64);
  // A landscape page turned by 90 degrees is fitted by its height.
  const std::vector<PageSize> landscape = {{800, 400}};
  in.pages = landscape;
  in.rotation = 90;
  in.mode = ZoomMode::FitWidth;
  EXPECT_FLOAT_EQ(fit_zoom(in), 860 / (400 * 4.0f / 3));
}

TEST(ReadingPosition, PageUnderTheTopEdge) {
  const std::vector<PlacedPage> drawn = {{3, {{0, -500, 100, 300}, 1, 1, 0}},
                                         {4, {{0, 314, 100, 1114}, 1, 1, 0}}};
  PagePoint p = reading_position(drawn, 100, 3, 800, std::nullopt, 600);
  EXPECT_EQ(p.page, 3u);
  EXPECT_FLOAT_EQ(p.fy, 600.0f / 800);
  EXPECT_FLOAT_EQ(p.sx, 400);
  p = reading_position(drawn, 305, 3, 800, std::nullopt, 600);  // in the gap
  EXPECT_EQ(p.page, 4u);
  EXPECT_FLOAT_EQ(p.sy, 9);
  p = reading_position({}, 0, 7, 800, FocusPoint{2, 0.1f, 0.2f}, 600);
  EXPECT_EQ(p.page, 2u);
  EXPECT_FLOAT_EQ(p.sy, 300);
}

TEST(Notches, FastTurnsAccelerate) {
  NotchState n;
  EXPECT_FLOAT_EQ(notch_extra(n, -40, 1.00), 0);  // first: no history
  EXPECT_FLOAT_EQ(notch_extra(n, -40, 1.05), -40 * 0.4f);
  EXPECT_FLOAT_EQ(notch_extra(n, -40, 1.10), -40 * 0.8f);
  EXPECT_FLOAT_EQ(notch_extra(n, -40, 1.50), 0);  // after a pause
  EXPECT_FLOAT_EQ(notch_extra(n, -40, 1.55), -40 * 0.4f);
  EXPECT_FLOAT_EQ(notch_extra(n, 40, 1.60), 0);  // a reversal starts over
}

TEST(WheelStep, GlidesAndStopsOnReversal) {
  WheelSmoothing smoothing;
  NotchState nx, ny;
  const WheelEvent down{WheelUnit::Lines, 0, -1, WheelPhase::Move, {}};
  WheelInput in;
  in.events = std::span(&down, 1);
  in.now = 1;
  WheelOutput out = wheel_step(smoothing, nx, ny, in);
  EXPECT_NEAR(out.step[1], -40 * 0.318708f, 0.01f);
  EXPECT_TRUE(out.wants_repaint);
  EXPECT_TRUE(out.moved);
  in.events = {};
  in.now = 1.016;
  out = wheel_step(smoothing, nx, ny, in);
  EXPECT_LT(out.step[1], 0);
  const WheelEvent up{WheelUnit::Lines, 0, 1, WheelPhase::Move, {}};
  in.events = std::span(&up, 1);
  in.now = 1.032;
  const float remainder_before = smoothing.remainder[1];
  EXPECT_LT(remainder_before, 0);
  out = wheel_step(smoothing, nx, ny, in);
  EXPECT_GT(out.step[1], 0);  // the rest of the downward glide is dropped
}

TEST(WheelStep, TouchpadPointsAreNeitherAcceleratedNorGlided) {
  WheelSmoothing smoothing;
  NotchState nx, ny;
  const WheelEvent swipe{WheelUnit::Points, 0, -7.5f, WheelPhase::Move, {}};
  WheelInput in;
  in.events = std::span(&swipe, 1);
  const WheelOutput out = wheel_step(smoothing, nx, ny, in);
  EXPECT_FLOAT_EQ(out.precise[1], -7.5f);
  EXPECT_FLOAT_EQ(out.step[1], 0);
  EXPECT_FALSE(out.wants_repaint);
}

TEST(WheelStep, WithoutAnimationsTheWholeStepComesAtOnce) {
  WheelSmoothing smoothing;
  NotchState nx, ny;
  const WheelEvent down{WheelUnit::Lines, 0, -1, WheelPhase::Move, {}};
  WheelInput in;
  in.events = std::span(&down, 1);
  in.animations = false;
  const WheelOutput out = wheel_step(smoothing, nx, ny, in);
  EXPECT_FLOAT_EQ(out.step[1], -40);
  EXPECT_FALSE(out.wants_repaint);
}

TEST(WheelZoom, CtrlTurnsZoom) {
  WheelEvent e{WheelUnit::Lines, 0, 1, WheelPhase::Move, {}};
  EXPECT_FLOAT_EQ(wheel_zoom_factor(std::span(&e, 1)), 1.0f);
  e.modifiers.ctrl = true;
  EXPECT_FLOAT_EQ(wheel_zoom_factor(std::span(&e, 1)), 1.1f);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
