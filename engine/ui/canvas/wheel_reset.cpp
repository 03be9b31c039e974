#include "engine/ui/canvas/wheel_reset.h"

#include <memory>

namespace pdfdrell::ui::canvas {

toolkit::InputEvent neutral_wheel_event() {
  toolkit::InputEvent event;
  event.kind = toolkit::InputEvent::Kind::Wheel;
  event.dx = 0;
  event.dy = 0;
  event.unit = toolkit::WheelUnit::Points;
  event.phase = toolkit::WheelPhase::Cancel;
  event.modifiers = {};
  return event;
}

bool is_neutral_wheel_event(const toolkit::InputEvent& event) {
  return event.kind == toolkit::InputEvent::Kind::Wheel && event.dx == 0 && event.dy == 0 &&
         event.unit == toolkit::WheelUnit::Points && event.phase == toolkit::WheelPhase::Cancel &&
         !event.modifiers.any() && event.modifiers == toolkit::KeyModifiers{};
}

void WheelReset::input_hook(toolkit::Context& context, toolkit::FrameInput& input) {
  toolkit::TypeData& data = context.data();
  data.remove_temp(kWheelResetApplied);
  const auto pending = data.get_temp<std::uint64_t>(kWheelResetPending);
  if (!pending) return;
  // Asked for in this very pass (the pass runs again): wait for the next one.
  if (*pending == context.pass_number()) return;
  input.events.insert(input.events.begin(), neutral_wheel_event());
  data.remove_temp(kWheelResetPending);
  data.insert_temp(kWheelResetInjected, true);
}

void WheelReset::begin_pass(toolkit::Context& context) {
  toolkit::TypeData& data = context.data();
  const auto injected = data.get_temp<bool>(kWheelResetInjected);
  data.remove_temp(kWheelResetInjected);
  if (!injected || !*injected) return;
  auto& events = context.input().events;
  // Something else changed the front of the list: leave it alone.
  if (events.empty() || !is_neutral_wheel_event(events.front())) return;
  events.erase(events.begin());
  data.insert_temp(kWheelResetApplied, context.pass_number());
}

void arm_wheel_reset(toolkit::Context& context) {
  (void)toolkit::install_plugin(context, std::make_shared<WheelReset>());
  context.data().insert_temp(kWheelResetPending, context.pass_number());
}

}  // namespace pdfdrell::ui::canvas
