#include "engine/ui/canvas/content_range.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pdfdrell::ui::canvas {
namespace {

constexpr double kSampleWindow = 0.1;
constexpr double kNewestSampleAge = 0.05;
constexpr float kMinFlingSpeed = 150;
constexpr float kMaxFlingSpeed = 8000;
constexpr float kTimeConstant = 0.35f;
constexpr float kStopSpeed = 10;
constexpr double kLongestFrameGap = 0.1;

}  // namespace

void push_scroll_sample(std::vector<ScrollSample>& samples, double time, float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  if (!samples.empty() && samples.back().time == time) {
    samples.back().dx += dx;
    samples.back().dy += dy;
  } else {
    samples.push_back({time, dx, dy});
  }
  std::erase_if(samples, [&](const ScrollSample& s) { return time - s.time > kSampleWindow; });
}

std::array<float, 2> release_velocity(std::span<const ScrollSample> samples, double now) {
  std::vector<ScrollSample> recent;
  for (const ScrollSample& s : samples) {
    if (now - s.time <= kSampleWindow) recent.push_back(s);
  }
  if (recent.size() < 2) return {0, 0};
  if (now - recent.back().time > kNewestSampleAge) return {0, 0};
  const float span = static_cast<float>(recent.back().time - recent.front().time);
  if (!(span > 0)) return {0, 0};
  float sx = 0, sy = 0;
  for (std::size_t i = 1; i < recent.size(); ++i) {
    sx += recent[i].dx;
    sy += recent[i].dy;
  }
  float vx = sx / span, vy = sy / span;
  if (!std::isfinite(vx) || !std::isfinite(vy)) return {0, 0};
  const float speed = std::hypot(vx, vy);
  if (speed < kMinFlingSpeed) return {0, 0};
  if (speed > kMaxFlingSpeed) {
    vx *= kMaxFlingSpeed / speed;
    vy *= kMaxFlingSpeed / speed;
  }
  return {vx, vy};
}

MomentumStep run_momentum(MomentumState& state, const MomentumFrame& frame) {
  const double now = frame.now;
  for (const WheelEvent& event : frame.wheel_events) {
    state.stop();
    const bool modified = event.modifiers.ctrl || event.modifiers.shift || event.modifiers.command;
    if (event.unit != WheelUnit::Points || modified) {
      state.scroll_samples.clear();
      continue;
    }
    switch (event.phase) {
      case WheelPhase::Start:
        state.scroll_samples.clear();
        push_scroll_sample(state.scroll_samples, now, event.dx, event.dy);
        break;
      case WheelPhase::Move:
        push_scroll_sample(state.scroll_samples, now, event.dx, event.dy);
        break;
      case WheelPhase::End:
        if (frame.gate.allowed() && frame.pointer_over_pages) {
          state.momentum_velocity = release_velocity(state.scroll_samples, now);
          state.momentum_time = now;
        }
        state.scroll_samples.clear();
        break;
      case WheelPhase::Cancel:
        state.scroll_samples.clear();
        break;
    }
  }

  MomentumStep out;
  const bool stop_now = frame.keyboard_scroll[0] != 0 || frame.keyboard_scroll[1] != 0 ||
                        frame.any_press || !frame.gate.allowed() || frame.zoom_factor != 1.0f ||
                        frame.middle_scroll[0] != 0 || frame.middle_scroll[1] != 0;
  if (stop_now) {
    state.stop();
    return out;
  }
  if (!state.gliding()) return out;
  const double dt = now - state.momentum_time;
  if (dt < 0 || dt > kLongestFrameGap) {
    state.stop();
    return out;
  }
  state.momentum_time = now;
  const float k = std::exp(-static_cast<float>(dt) / kTimeConstant);
  for (int i = 0; i < 2; ++i) {
    out.step[i] = state.momentum_velocity[i] * kTimeConstant * (1 - k);
    state.momentum_velocity[i] *= k;
  }
  if (std::hypot(state.momentum_velocity[0], state.momentum_velocity[1]) < kStopSpeed) {
    state.stop();
  }
  out.wants_repaint = state.gliding();
  return out;
}

void momentum_stall_check(MomentumState& state, std::array<float, 2> step, float moved) {
  if (step[0] == 0 && step[1] == 0) return;
  if (moved > 0.01f) {
    state.momentum_stalls = 0;
    return;
  }
  if (state.momentum_stalls < 255) ++state.momentum_stalls;
  if (state.momentum_stalls >= 2) state.stop();
}

ContentRange vertical_content_range(std::span<const LayoutRect> pages, bool continuous,
                                    std::span<const std::uint64_t> spread_pages, float view_height,
                                    float pixels_per_point) {
  float top = std::numeric_limits<float>::infinity();
  float bottom = -std::numeric_limits<float>::infinity();
  bool any = false;
  const auto consider = [&](std::uint64_t index) {
    if (index >= pages.size()) return;
    any = true;
    top = std::min(top, pages[index].y0);
    bottom = std::max(bottom, pages[index].y1);
  };
  if (continuous) {
    for (std::uint64_t i = 0; i < pages.size(); ++i) consider(i);
  } else {
    for (const std::uint64_t i : spread_pages) consider(i);
  }
  if (!any) return {};
  const bool ppp_ok = pixels_per_point > 0 && std::isfinite(pixels_per_point);
  const float tolerance = ppp_ok ? 0.5f / pixels_per_point : 0.0f;
  const float h = view_height;
  if (bottom - top <= h + tolerance) {
    const float ppp = ppp_ok ? pixels_per_point : 1.0f;
    const float start = std::round(ppp * ((top + bottom) / 2 - h / 2)) / ppp;
    return {start, h};
  }
  if (continuous) return {0, bottom + kLayoutTopMargin};
  return {top - kLayoutTopMargin, (bottom - top) + 2 * kLayoutTopMargin};
}

}  // namespace pdfdrell::ui::canvas
