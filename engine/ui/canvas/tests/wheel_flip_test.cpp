#include "engine/ui/canvas/wheel_flip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

constexpr auto kLines = WheelUnit::Lines;
constexpr auto kPoints = WheelUnit::Points;
constexpr auto kMove = WheelPhase::Move;

TEST(WheelFlip, NotchesAtTheEdgeTurnAtOnce) {
  WheelFlipState s;
  EXPECT_EQ(detect_wheel_page_flip(s, kLines, -1, kMove, 10.0, true, false), kFlipNext);
  // The page fits the view: each further notch turns again.
  EXPECT_EQ(detect_wheel_page_flip(s, kLines, -1, kMove, 10.05, true, false), kFlipNext);
  EXPECT_EQ(detect_wheel_page_flip(s, kLines, 1, kMove, 10.1, true, false), kFlipPrevious);
  // Away from the edge nothing turns.
  EXPECT_EQ(detect_wheel_page_flip(s, kLines, -1, kMove, 12.0, false, false), kFlipNone);
  // Broken input.
  EXPECT_EQ(detect_wheel_page_flip(s, kLines, NAN, kMove, 13.0, true, false), kFlipNone);
  EXPECT_EQ(detect_wheel_page_flip(s, kLines, -1, kMove, INFINITY, true, false), kFlipNone);
}

TEST(WheelFlip, TouchpadDeltasAccumulateToForty) {
  WheelFlipState s;
  EXPECT_EQ(detect_wheel_page_flip(s, kPoints, 0, WheelPhase::Start, 1.0, true, false), kFlipNone);
  double t = 1.0;
  int turns = 0;
  for (int i = 0; i < 7; ++i) {
    t += 0.01;
    const auto answer = detect_wheel_page_flip(s, kPoints, -6, kMove, t, true, false);
    if (answer == kFlipNext) ++turns;
    EXPECT_EQ(answer == kFlipNext, i == 6) << i;  // 7 x 6 = 42 points
  }
  EXPECT_EQ(turns, 1);
  // One turn per direction and streak; reversing can turn back.
  for (int i = 0; i < 10; ++i) {
    t += 0.01;
    EXPECT_EQ(detect_wheel_page_flip(s, kPoints, -6, kMove, t, true, false), kFlipNone);
  }
  std::uint8_t back = kFlipNone;
  for (int i = 0; i < 7; ++i) {
    t += 0.01;
    back = std::min(back, detect_wheel_page_flip(s, kPoints, 6, kMove, t, true, false));
  }
  EXPECT_EQ(back, kFlipPrevious);
}

TEST(WheelFlip, BlockingEventAwayFromTheEdgeHoldsTheStreak) {
  WheelFlipState s;
  double t = 5.0;
  // A weak point delta starts a streak away from the edge and blocks it.
  EXPECT_EQ(detect_wheel_page_flip(s, kPoints, -2, kMove, t, false, true), kFlipNone);
  for (int i = 0; i < 30; ++i) {
    t += 0.01;
    EXPECT_EQ(detect_wheel_page_flip(s, kPoints, -3, kMove, t, true, false), kFlipNone);
  }
  // After a pause the streak is new.
  t += 0.2;
  EXPECT_EQ(detect_wheel_page_flip(s, kPoints, -3, kMove, t, true, false), kFlipNone);
  std::uint8_t turned = kFlipNone;
  for (int i = 0; i < 20; ++i) {
    t += 0.01;
    turned = std::min(turned, detect_wheel_page_flip(s, kPoints, -3, kMove, t, true, false));
  }
  EXPECT_EQ(turned, kFlipNext);
}

TEST(WheelFlip, AfterScrollContinuesTheGesture) {
  WheelFlipState s;
  detect_wheel_page_flip(s, kPoints, 0, WheelPhase::Start, 1.0, true, false);
  detect_wheel_page_flip(s, kPoints, 0, WheelPhase::End, 1.5, true, false);
  EXPECT_EQ(s.armed, 1);
  detect_wheel_page_flip(s, kPoints, 0, WheelPhase::Start, 1.55, true, false);
  EXPECT_EQ(s.gesture, 1);
  EXPECT_EQ(s.armed, 0);
  detect_wheel_page_flip(s, kPoints, 0, WheelPhase::End, 1.6, true, false);
  EXPECT_EQ(s.armed, 0);  // the after-scroll was no fresh gesture
}

TEST(MotionSamples, KeepATenthOfASecond) {
  MotionSamples m;
  m.push(1.00, 1, 1);
  m.push(1.05, 2, 2);
  m.push(1.05, 1, 0);
  m.push(1.12, 3, 3);
  m.push(1.2, NAN, 1);
  ASSERT_EQ(m.samples.size(), 2u);
  EXPECT_EQ(m.samples[0], (MotionSample{1.05, 3, 2}));
  EXPECT_EQ(m.samples[1].time, 1.12);
}

TEST(MiddleDrag, PansWhileHeldOverTheCanvas) {
  const SurfaceRect canvas{0, 0, 500, 500};
  MiddleDragState s;
  MiddleButtonInput press;
  press.press = std::array<float, 2>{100, 100};
  press.pointer = std::array<float, 2>{100, 100};
  press.down = true;
  EXPECT_EQ(middle_drag_update(s, press, canvas, canvas, false), (std::array<float, 2>{0, 0}));
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.busy);
  MiddleButtonInput move;
  move.pointer = std::array<float, 2>{110, 95};
  move.down = true;
  EXPECT_EQ(middle_drag_update(s, move, canvas, canvas, false), (std::array<float, 2>{10, -5}));
  move.pointer = std::array<float, 2>{120, 95};
  EXPECT_EQ(middle_drag_update(s, move, canvas, canvas, true), (std::array<float, 2>{-10, -0.0f}));
  // The release ends the drag in the frame it is seen.
  MiddleButtonInput release;
  release.release = true;
  release.pointer = std::array<float, 2>{121, 95};
  middle_drag_update(s, release, canvas, canvas, false);
  EXPECT_FALSE(s.active);

  // A press over a pop-up above the canvas does not start a drag.
  MiddleDragState other;
  MiddleButtonInput covered = press;
  covered.press_on_canvas_layer = false;
  middle_drag_update(other, covered, canvas, canvas, false);
  EXPECT_FALSE(other.active);
  // Nor one outside the clip.
  middle_drag_update(other, press, canvas, SurfaceRect{200, 200, 300, 300}, false);
  EXPECT_FALSE(other.active);
  // Losing the focus stops a drag.
  middle_drag_update(other, press, canvas, canvas, false);
  ASSERT_TRUE(other.active);
  MiddleButtonInput unfocused = move;
  unfocused.focused = false;
  EXPECT_EQ(middle_drag_update(other, unfocused, canvas, canvas, false), (std::array<float, 2>{0, 0}));
  EXPECT_FALSE(other.active);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
