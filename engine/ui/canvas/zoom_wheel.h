// How large the pages are drawn and how far the wheel moves the view in a
// frame: the fit zoom from the size of the page view, the reading position
// kept across a zoom change, and wheel steps with acceleration of fast
// notched turns and a short glide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/ui/canvas/content_range.h"
#include "engine/ui/canvas/page_layout.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/canvas/page_view_state.h"
#include "engine/ui/canvas/view_state.h"

namespace pdfdrell::ui::canvas {

struct FitInput {
  ZoomMode mode = ZoomMode::FitWidth;
  float zoom = 1;
  float view_width = 0, view_height = 0;
  std::span<const PageSize> pages;
  int rotation = 0;
  bool page_gaps = true;
  bool two_page = false;
};
// The zoom for the fit modes, clamped to 0.08 .. 64; a fixed zoom is kept.
float fit_zoom(const FitInput& in);

// Where the view reads before the zoom changes, as a page point to keep at
// the same place afterwards. `placements` are the pages drawn last frame.
PagePoint reading_position(std::span<const PlacedPage> placements, float view_top,
                           std::uint64_t current_page, float view_width,
                           const std::optional<FocusPoint>& focus, float view_height);

// The zoom factor of a frame's ctrl+wheel turn.
float wheel_zoom_factor(std::span<const WheelEvent> events);

struct WheelInput {
  std::span<const WheelEvent> events;
  double now = 0;
  float frame_time = 1.0f / 60;
  float line_speed = 40;
  float window_height = 800;
  bool animations = true;
  bool vertical_paging = false;  // single-page wheel paging or a pending page turn
};

struct WheelOutput {
  std::array<float, 2> step{0, 0};     // points, wheel sign (positive moves up / left)
  std::array<float, 2> precise{0, 0};  // touchpad sums, applied as they come
  bool moved = false;                  // any sum of the frame was non-zero
  bool wants_repaint = false;          // a glide remains
};

WheelOutput wheel_step(WheelSmoothing& smoothing, NotchState& notch_x, NotchState& notch_y,
                       const WheelInput& in);

// The extra distance of a notched turn on one axis from its run of fast
// turns (1 + 0.4 per turn, at most 6 times).
float notch_extra(NotchState& state, float sum, double now);

}  // namespace pdfdrell::ui::canvas
