#include "engine/ui/app/wheel_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pdfdrell::ui::app {
namespace {

using toolkit::InputEvent;
using toolkit::KeyModifiers;
using toolkit::WheelPhase;
using toolkit::WheelSource;
using toolkit::WheelUnit;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{false, true, false, false, true};
constexpr KeyModifiers kShift{false, false, true, false, false};

InputEvent wheel(float dx, float dy, WheelPhase phase = WheelPhase::Move, KeyModifiers modifiers = kNone,
                 WheelSource source = WheelSource::Pixels, WheelUnit unit = WheelUnit::Points) {
  InputEvent event;
  event.kind = InputEvent::Kind::Wheel;
  event.dx = dx;
  event.dy = dy;
  event.phase = phase;
  event.modifiers = modifiers;
  event.source = source;
  event.unit = unit;
  return event;
}

InputEvent zoom(float factor) {
  InputEvent event;
  event.kind = InputEvent::Kind::Zoom;
  event.zoom = factor;
  return event;
}

class WheelTest : public ::testing::Test {
 protected:
  // One frame with these events at this time.
  WheelAmounts frame(std::vector<InputEvent> events, double time, bool motion_reduced = false) {
    context.set_pass_number(++pass);
    context.input().events = std::move(events);
    context.input().time = time;
    return state.read(context, motion_reduced);
  }

  toolkit::Context context;
  WheelState state;
  std::uint64_t pass = 0;
};

TEST_F(WheelTest, MovesAddUpOncePerFrame) {
  const auto amounts = frame({wheel(0, 120), wheel(0, 120)}, 1.0);
  EXPECT_FLOAT_EQ(amounts.vertical, 240);
  EXPECT_FLOAT_EQ(amounts.zoom, 1);
  const auto again = state.read(context, true);
  EXPECT_FLOAT_EQ(again.vertical, 0);
  EXPECT_EQ(context.input().scroll_delta, (std::array<float, 2>{0, 0}));
  const auto published = context.data().get_temp<WheelFrameModifiers>(kWheelFrameModifiersKey);
  ASSERT_TRUE(published);
  EXPECT_EQ(published->modifiers.size(), 2u);
}

TEST_F(WheelTest, AZoomGestureStaysZoomingUntilItEnds) {
  frame({wheel(0, 0, WheelPhase::Start, kCtrl)}, 1.0);
  const auto zooming = frame({wheel(0, 100)}, 1.1);  // the key was let go
  EXPECT_FLOAT_EQ(zooming.vertical, 0);
  EXPECT_NEAR(zooming.zoom, std::exp(100.0f / 200), 1e-4);
  frame({wheel(0, 0, WheelPhase::End)}, 1.2);
  EXPECT_FALSE(state.latched());
  // A pause longer than a touchpad's second ends the latch too.
  frame({wheel(0, 0, WheelPhase::Start, kCtrl)}, 2.0);
  const auto later = frame({wheel(0, 50)}, 3.5);
  EXPECT_FLOAT_EQ(later.vertical, 50);
  EXPECT_FLOAT_EQ(later.zoom, 1);
  // After a line-step wheel the latch lasts 0.15 seconds.
  frame({wheel(0, 0, WheelPhase::Start, kCtrl, WheelSource::Lines)}, 5.0);
  const auto lines = frame({wheel(0, 1, WheelPhase::Move, kNone, WheelSource::Lines, WheelUnit::Lines)}, 5.2);
  EXPECT_FLOAT_EQ(lines.vertical, 40);
}

TEST_F(WheelTest, AnEndDiscardsTheScrollOfItsFrame) {
  const auto amounts = frame({wheel(0, 80), wheel(0, 0, WheelPhase::Cancel), wheel(0, 5)}, 1.0);
  EXPECT_FLOAT_EQ(amounts.vertical, 5);
}

TEST_F(WheelTest, TheSidewaysModifierTurnsAVerticalStep) {
  const auto amounts = frame({wheel(0, 30, WheelPhase::Move, kShift)}, 1.0, true);
  EXPECT_FLOAT_EQ(amounts.horizontal, 30);
  EXPECT_FLOAT_EQ(amounts.vertical, 0);
  EXPECT_EQ(context.input().scroll_delta, (std::array<float, 2>{30, 0}));
  const auto zoom_record = context.data().get_temp<WheelFrameZoom>(kWheelFrameZoomKey);
  ASSERT_TRUE(zoom_record);
  EXPECT_EQ(zoom_record->pass, pass);
}

TEST_F(WheelTest, BadZoomFactorsAndInfiniteDeltasAreIgnored) {
  for (float factor : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FLOAT_EQ(frame({zoom(factor)}, 1.0).zoom, 1.0f);
  }
  EXPECT_FLOAT_EQ(frame({zoom(2), zoom(1.5f)}, 1.0).zoom, 3.0f);
  const auto amounts = frame({wheel(0, std::numeric_limits<float>::infinity()), wheel(3, 4)}, 1.0);
  EXPECT_FLOAT_EQ(amounts.horizontal, 3);
  EXPECT_FLOAT_EQ(amounts.vertical, 4);
}

TEST_F(WheelTest, TheCanvasResetDropsTheLatch) {
  frame({wheel(0, 0, WheelPhase::Start, kCtrl)}, 1.0);
  ASSERT_TRUE(state.latched());
  context.data().insert_temp(kWheelResetAppliedKey, pass + 1);
  const auto amounts = frame({wheel(0, 10)}, 1.05);
  EXPECT_FLOAT_EQ(amounts.vertical, 10);
  EXPECT_FALSE(state.latched());
}

}  // namespace
}  // namespace pdfdrell::ui::app
