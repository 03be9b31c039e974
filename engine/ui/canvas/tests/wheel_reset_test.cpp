#include <gtest/gtest.h>

#include "engine/ui/canvas/wheel_reset.h"

namespace pdfdrell::ui::canvas {
namespace {

struct Passes {
  toolkit::Context context;
  // The shell's order: the pass number moves on, the input hooks, then the begin-pass hooks.
  void start(std::uint64_t pass) {
    context.set_pass_number(pass);
    context.run_input_hooks();
    context.run_begin_pass_hooks();
  }
  std::optional<std::uint64_t> applied() const {
    return context.data().get_temp<std::uint64_t>(kWheelResetApplied);
  }
};

toolkit::InputEvent key_event() {
  toolkit::InputEvent key;
  key.kind = toolkit::InputEvent::Kind::Key;
  return key;
}

TEST(WheelReset, ARequestIsServedAtTheStartOfTheNextPassOnly) {
  Passes p;
  p.context.set_pass_number(4);
  arm_wheel_reset(p.context);
  arm_wheel_reset(p.context);  // a second arm keeps one plugin
  EXPECT_EQ(p.context.plugins().all().size(), 1u);
  EXPECT_EQ(p.context.plugins().all()[0]->debug_name(), "pdfdrell-wheel-reset");

  // The same pass run again: nothing injected, the request stays.
  p.context.input().events = {key_event()};
  p.start(4);
  EXPECT_EQ(p.context.input().events.size(), 1u);
  EXPECT_FALSE(p.applied());
  EXPECT_TRUE(p.context.data().get_temp<std::uint64_t>(kWheelResetPending));

  // The next pass: the neutral event went in and came out before the widgets.
  p.context.input().events = {key_event()};
  p.context.set_pass_number(5);
  p.context.run_input_hooks();
  ASSERT_EQ(p.context.input().events.size(), 2u);
  EXPECT_TRUE(is_neutral_wheel_event(p.context.input().events[0]));
  p.context.run_begin_pass_hooks();
  ASSERT_EQ(p.context.input().events.size(), 1u);
  EXPECT_EQ(p.context.input().events[0].kind, toolkit::InputEvent::Kind::Key);
  EXPECT_EQ(p.applied(), 5u);
  EXPECT_FALSE(p.context.data().get_temp<std::uint64_t>(kWheelResetPending));

  // The pass after: the stale marker goes, nothing else changes.
  p.context.input().events.clear();
  p.start(6);
  EXPECT_FALSE(p.applied());
  EXPECT_TRUE(p.context.input().events.empty());
}

TEST(WheelReset, AnEventPutInFrontOfTheNeutralOneIsLeftAlone) {
  Passes p;
  p.context.set_pass_number(1);
  arm_wheel_reset(p.context);
  p.context.input().events.clear();
  p.context.set_pass_number(2);
  p.context.run_input_hooks();
  p.context.input().events.insert(p.context.input().events.begin(), key_event());
  p.context.run_begin_pass_hooks();
  EXPECT_EQ(p.context.input().events.size(), 2u);
  EXPECT_FALSE(p.applied());
  EXPECT_FALSE(p.context.data().get_temp<bool>(kWheelResetInjected));
}

TEST(WheelReset, ARealWheelEventIsNotTakenForTheNeutralOne) {
  toolkit::InputEvent wheel = neutral_wheel_event();
  EXPECT_TRUE(is_neutral_wheel_event(wheel));
  wheel.dy = 1;
  EXPECT_FALSE(is_neutral_wheel_event(wheel));
  wheel = neutral_wheel_event();
  wheel.phase = toolkit::WheelPhase::Move;
  EXPECT_FALSE(is_neutral_wheel_event(wheel));
  wheel = neutral_wheel_event();
  wheel.modifiers.shift = true;
  EXPECT_FALSE(is_neutral_wheel_event(wheel));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
