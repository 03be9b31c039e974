#include "engine/ui/canvas/zoom_wheel.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

constexpr float kSumLimit = 8192;
constexpr float kTotalLimit = 16384;
constexpr float kPendingLimit = 24576;
constexpr double kNotchPause = 0.3;
constexpr double kNotchFast = 0.08;

bool whole(float v) { return std::isfinite(v) && std::floor(v) == v; }

float sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

float fit_zoom(const FitInput& in) {
  float max_w = 1, max_h = 1;
  for (const PageSize& p : in.pages) {
    const float w = quarter_turn(in.rotation) ? p.height : p.width;
    const float h = quarter_turn(in.rotation) ? p.width : p.height;
    if (w > max_w) max_w = w;
    if (h > max_h) max_h = h;
  }
  const float usable_w = std::max(in.view_width - 140, 100.0f);
  const float gap = in.page_gaps ? kPageGap : 0.0f;
  const float columns = in.two_page ? 2.0f : 1.0f;
  const float by_width = (usable_w - gap * (columns - 1)) / (columns * max_w * kPointsPerPdfPoint);
  const float by_height = (in.view_height - 56) / (max_h * kPointsPerPdfPoint);
  float zoom = in.zoom;
  switch (in.mode) {
    case ZoomMode::FitWidth: zoom = by_width; break;
    case ZoomMode::FitPage: zoom = std::min(by_width, by_height); break;
    case ZoomMode::FitHeight: zoom = by_height; break;
    case ZoomMode::Fixed: break;
  }
  if (!std::isfinite(zoom)) zoom = 1;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

PagePoint reading_position(std::span<const PlacedPage> placements, float y,
                           std::uint64_t current_page, float view_width,
                           const std::optional<FocusPoint>& focus, float view_height) {
  PagePoint point{current_page, 0.5f, 0, view_width / 2, 28};
  if (focus) return {focus->page, focus->fx, focus->fy, view_width / 2, view_height / 2};
  for (const PlacedPage& p : placements) {
    const SurfaceRect& r = p.placement.rect;
    if (y >= r.y0 && y <= r.y1) {
      const float h = r.height() > 0 ? r.height() : 1;
      point.page = p.page;
      point.fy = std::clamp((y - r.y0) / h, 0.0f, 1.0f);
      point.sy = 0;
      return point;
    }
  }
  for (const PlacedPage& p : placements) {
    if (p.placement.rect.y0 >= y) {
      point.page = p.page;
      point.fy = 0;
      point.sy = std::max(p.placement.rect.y0 - y, 0.0f);
      return point;
    }
  }
  if (!placements.empty()) {
    point.page = placements.back().page;
    point.fy = 1;
    point.sy = std::max(placements.back().placement.rect.y1 - y, 0.0f);
  }
  return point;
}

float wheel_zoom_factor(std::span<const WheelEvent> events) {
  float lines = 0;
  for (const WheelEvent& e : events) {
    if ((e.modifiers.ctrl || e.modifiers.command) && std::isfinite(e.dy)) {
      lines += e.unit == WheelUnit::Points ? e.dy / 40 : e.dy;
    }
  }
  if (lines == 0) return 1;
  return std::pow(1.1f, std::clamp(lines, -20.0f, 20.0f));
}

float notch_extra(NotchState& state, float d, double t) {
  const std::int8_t direction = d > 0 ? 1 : -1;
  const double since = t - state.time;
  if (!(since >= 0) || !std::isfinite(since)) {
    state = {t, 0, direction};
    return 0;
  }
  if (since > kNotchPause || direction != state.direction) {
    state.count = 0;
  } else if (since <= kNotchFast) {
    state.count = std::min<std::uint32_t>(state.count + 1, 17);
  } else {
    state.count = state.count > 0 ? state.count - 1 : 0;
  }
  state.time = t;
  state.direction = direction;
  const float m = static_cast<float>(std::min<std::uint32_t>(state.count, 13));
  return (std::min(1 + 0.4f * m, 6.0f) - 1) * d;
}

WheelOutput wheel_step(WheelSmoothing& smoothing, NotchState& notch_x, NotchState& notch_y,
                       const WheelInput& in) {
  WheelOutput out;
  const float line_speed = std::isnormal(in.line_speed) && in.line_speed > 0 ? in.line_speed : 40;
  std::array<float, 2> pages{0, 0}, notched{0, 0}, precise{0, 0};
  for (const WheelEvent& e : in.events) {
    if (e.modifiers.ctrl || e.modifiers.command) continue;
    if (!std::isfinite(e.dx) || !std::isfinite(e.dy)) continue;
    float x = e.dx, y = e.dy;
    bool whole_x = whole(e.dx), whole_y = whole(e.dy);
    if (e.modifiers.shift) {
      x = e.dx + e.dy;
      y = 0;
      whole_x = whole(e.dx) && whole(e.dy);
    }
    const std::array<float, 2> v{x, y};
    const std::array<bool, 2> notch{whole_x, whole_y};
    for (int axis = 0; axis < 2; ++axis) {
      switch (e.unit) {
        case WheelUnit::Pages: pages[axis] += std::clamp(v[axis], -10.0f, 10.0f); break;
        case WheelUnit::Lines: {
          float amount = std::clamp(v[axis], -10.0f, 10.0f) * line_speed;
          if (axis == 1 && in.vertical_paging) amount = 0;
          (notch[axis] ? notched : precise)[axis] += amount;
          break;
        }
        case WheelUnit::Points: precise[axis] += v[axis]; break;
      }
    }
  }
  for (auto* sums : {&pages, &notched, &precise}) {
    for (float& s : *sums) s = std::clamp(s, -kSumLimit, kSumLimit);
  }
  if (precise[0] != 0) notch_x = {};
  if (precise[1] != 0) notch_y = {};
  out.moved = pages[0] != 0 || pages[1] != 0 || notched[0] != 0 || notched[1] != 0 ||
              precise[0] != 0 || precise[1] != 0;

  std::array<float, 2> total{0, 0};
  NotchState* notches[2] = {&notch_x, &notch_y};
  for (int axis = 0; axis < 2; ++axis) {
    const float extra = notched[axis] != 0 ? notch_extra(*notches[axis], notched[axis], in.now) : 0;
    total[axis] = std::clamp(pages[axis] * in.window_height + extra + notched[axis], -kTotalLimit,
                             kTotalLimit);
  }
  if (in.vertical_paging) {
    total[1] = 0;
    precise[1] = 0;
    smoothing.remainder[1] = 0;
  }
  out.precise = precise;

  if (!std::isfinite(in.now)) {
    smoothing.last_time.reset();
    smoothing.remainder = {0, 0};
    for (int axis = 0; axis < 2; ++axis) out.step[axis] = std::clamp(total[axis], -kSumLimit, kSumLimit);
    return out;
  }
  if (smoothing.last_time && (in.now < *smoothing.last_time || in.now - *smoothing.last_time > kNotchPause)) {
    smoothing.remainder = {0, 0};
  }
  smoothing.last_time = in.now;
  float s = 1;
  if (in.animations) {
    const float dt = std::isnormal(in.frame_time) && in.frame_time > 0 ? in.frame_time : 1.0f / 60;
    s = 1 - std::pow(0.1f, std::min(dt, 0.1f) / 0.1f);
  }
  for (int axis = 0; axis < 2; ++axis) {
    float& remainder = smoothing.remainder[axis];
    if (total[axis] != 0 && sign(total[axis]) != sign(remainder)) remainder = 0;
    const float pending = std::clamp(remainder + total[axis], -kPendingLimit, kPendingLimit);
    float step = pending;
    if (std::fabs(pending) > 0.01f) {
      step = sign(pending) *
             std::min(std::max(s * std::fabs(pending), std::fabs(pending) - kTotalLimit), kSumLimit);
    }
    remainder = pending - step;
    out.step[axis] = step;
    if (remainder != 0) out.wants_repaint = true;
  }
  return out;
}

}  // namespace pdfdrell::ui::canvas
