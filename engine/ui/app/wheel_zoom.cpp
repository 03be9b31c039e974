#include "engine/ui/app/wheel_zoom.h"

#include <cmath>
#include <string>

namespace pdfdrell::ui::app {

namespace {

using toolkit::InputEvent;
using toolkit::KeyModifiers;
using toolkit::WheelPhase;
using toolkit::WheelSource;
using toolkit::WheelUnit;

KeyModifiers merged(KeyModifiers a, const KeyModifiers& b) {
  a.alt |= b.alt;
  a.ctrl |= b.ctrl;
  a.shift |= b.shift;
  a.mac_cmd |= b.mac_cmd;
  a.command |= b.command;
  return a;
}

}  // namespace

WheelAmounts WheelState::read(toolkit::Context& context, bool motion_reduced) {
  toolkit::FrameInput& input = context.input();
  const std::uint64_t frame = context.pass_number();

  // The canvas cancelled a gesture in this pass: nothing of it stays latched.
  if (const auto reset = context.data().get_temp<std::uint64_t>(kWheelResetAppliedKey); reset && *reset == frame) {
    modifiers_.clear();
    last_wheel_source_ = 255;
    latched_.reset();
  }

  WheelAmounts amounts;
  if (cache_ && cache_->frame == frame) {
    amounts = WheelAmounts{};
  } else {
    const toolkit::WheelOptions& options = input.wheel_options;
    const double now = input.time;
    const float page_height = context.window().height;
    KeyModifiers current;
    modifiers_.clear();
    for (const InputEvent& event : input.events) {
      if (event.kind == InputEvent::Kind::Zoom) {
        amounts.zoom *= event.zoom;
        continue;
      }
      if (event.kind != InputEvent::Kind::Wheel) continue;
      if (last_wheel_source_ != 255) {
        // A pause ends the gesture: longer after a touchpad than after a wheel.
        const double limit = last_wheel_source_ == static_cast<std::uint8_t>(WheelSource::Pixels) ? 1.0 : 0.15;
        if (now - last_wheel_time_ > limit) latched_.reset();
      }
      last_wheel_time_ = now;
      last_wheel_source_ = static_cast<std::uint8_t>(event.source);
      switch (event.phase) {
        case WheelPhase::End:
        case WheelPhase::Cancel:
          modifiers_.push_back(latched_ ? *latched_ : event.modifiers);
          latched_.reset();
          current = KeyModifiers{};
          amounts.horizontal = 0;
          amounts.vertical = 0;
          break;
        case WheelPhase::Start:
          latched_ = event.modifiers;
          modifiers_.push_back(event.modifiers);
          current = event.modifiers;
          break;
        case WheelPhase::Move: {
          const KeyModifiers used = latched_ ? (latched_ = merged(*latched_, event.modifiers), *latched_)
                                             : event.modifiers;
          modifiers_.push_back(used);
          current = used;
          float x = event.dx;
          float y = event.dy;
          const float scale = event.unit == WheelUnit::Lines   ? options.line_scroll_speed
                              : event.unit == WheelUnit::Pages ? page_height
                                                               : 1.0f;
          x *= scale;
          y *= scale;
          const bool horizontal = toolkit::matches_any(used, options.horizontal_scroll_modifiers);
          const bool vertical = toolkit::matches_any(used, options.vertical_scroll_modifiers);
          if (horizontal && !vertical) {
            x = x + y;
            y = 0;
          } else if (vertical && !horizontal) {
            y = x + y;
            x = 0;
          }
          if (std::isfinite(x) && std::isfinite(y)) {
            amounts.horizontal += x;
            amounts.vertical += y;
          }
          break;
        }
      }
    }
    if (toolkit::matches_any(current, options.zoom_modifiers)) {
      amounts.zoom *= std::exp(options.scroll_zoom_speed * (amounts.horizontal + amounts.vertical));
      amounts.horizontal = 0;
      amounts.vertical = 0;
    }
    if (!std::isnormal(amounts.zoom) || amounts.zoom <= 0) amounts.zoom = 1.0f;
    cache_ = FrameCache{frame, amounts};
    context.data().insert_temp(kWheelFrameModifiersKey, WheelFrameModifiers{frame, modifiers_});
  }

  if (motion_reduced) {
    input.scroll_delta = {amounts.horizontal, amounts.vertical};
    context.data().insert_temp(kWheelFrameZoomKey, WheelFrameZoom{context.pass_number(), amounts.zoom});
  }
  return amounts;
}

}  // namespace pdfdrell::ui::app
