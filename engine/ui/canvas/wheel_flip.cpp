#include "engine/ui/canvas/wheel_flip.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

constexpr double kStreakPause = 0.15;
constexpr float kTurnDistance = 40.0f;

void reset_streak(WheelFlipState& s) {
  s.accumulated = 0;
  s.blocked = 0;
  s.last_direction = kFlipNone;
}

bool inside(const SurfaceRect& r, std::array<float, 2> p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

}  // namespace

std::uint8_t detect_wheel_page_flip(WheelFlipState& s, WheelUnit unit, float delta,
                                    WheelPhase phase, double time, bool at_edge, bool block) {
  if (!std::isfinite(time)) return kFlipNone;
  const double dt = time - s.last_event;
  s.last_event = time;
  if (dt > 1.0) s.gesture = 2;

  if (phase == WheelPhase::End || phase == WheelPhase::Cancel) {
    s.armed = s.gesture == 0 ? 1 : 0;
    s.gesture_start = time;
    s.gesture = 2;
    return kFlipNone;
  }
  if (phase == WheelPhase::Start) {
    if (s.armed != 0) {
      s.armed = 0;
      if (time - s.gesture_start <= 0.1) {
        s.gesture = 1;  // the touchpad's after-scroll goes on with the gesture
        return kFlipNone;
      }
    }
    s.gesture = 0;
    reset_streak(s);
    return kFlipNone;
  }

  if (delta == 0 || !std::isfinite(delta)) return kFlipNone;
  const std::uint8_t direction = delta < 0 ? kFlipNext : kFlipPrevious;
  if (s.gesture == 2 && time - s.last_wheel > kStreakPause) {
    const float magnitude = std::abs(delta);
    const bool strong = unit == WheelUnit::Pages || (unit == WheelUnit::Lines && magnitude >= 1) ||
                        (unit == WheelUnit::Points && magnitude >= 8 && dt >= 0.02);
    if (strong) {
      // An immediate turn leaves the last wheel time alone, so that every
      // further notch on a page that fits the view turns again.
      if (at_edge) {
        s.accumulated = 0;
        s.last_direction = direction;
        return direction;
      }
      s.last_direction = kFlipNone;
      return kFlipNone;
    }
  }
  if (s.gesture == 2 && dt > kStreakPause) reset_streak(s);
  s.last_wheel = time;
  if (!at_edge) {
    s.accumulated = 0;
    if (block) s.blocked = 1;
    return kFlipNone;
  }
  if (s.blocked != 0 || s.last_direction == direction) return kFlipNone;
  float step = unit == WheelUnit::Points ? delta : delta * 40.0f;
  step = std::clamp(step, -kTurnDistance, kTurnDistance);
  s.accumulated += step;
  if (std::abs(s.accumulated) < kTurnDistance) return kFlipNone;
  s.accumulated = 0;
  s.last_direction = direction;
  return direction;
}

std::array<float, 2> middle_drag_update(MiddleDragState& state, const MiddleButtonInput& input,
                                        const SurfaceRect& canvas, const SurfaceRect& clip,
                                        bool invert) {
  state.marker.reset();
  const auto finite = [](const std::optional<std::array<float, 2>>& p) {
    return p && std::isfinite((*p)[0]) && std::isfinite((*p)[1]);
  };
  const bool pressed = finite(input.press);
  state.busy = pressed || input.release || state.active || input.down;
  if (!input.focused) {
    state.active = false;
    state.last_position = {0, 0};
    return {0, 0};
  }
  if (!state.active && pressed && !input.widget_dragged && inside(canvas, *input.press) &&
      inside(clip, *input.press) && input.press_on_canvas_layer) {
    state.active = true;
    state.last_position = *input.press;
  }
  std::array<float, 2> delta{0, 0};
  if (state.active && finite(input.pointer)) {
    state.active = input.down;
    const std::array<float, 2> p = *input.pointer;
    delta = {p[0] - state.last_position[0], p[1] - state.last_position[1]};
    for (float& d : delta) {
      if (!std::isfinite(d)) d = 0;
    }
    state.last_position = p;
  }
  if (invert) delta = {-delta[0], -delta[1]};
  return delta;
}

}  // namespace pdfdrell::ui::canvas
