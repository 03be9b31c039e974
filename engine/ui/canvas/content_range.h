// The vertical range of the page view's scroll content, and the glide of a
// touchpad fling: the recent motion of a two-finger gesture is kept per tab,
// and when the fingers lift the view goes on with the release speed and slows
// down exponentially.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/canvas/page_layout.h"
#include "engine/ui/canvas/wheel_flip.h"

namespace pdfdrell::ui::canvas {


struct WheelModifiers {
  bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
};

// One mouse-wheel event of the frame, with the modifiers held when it came.
struct WheelEvent {
  WheelUnit unit = WheelUnit::Lines;
  float dx = 0, dy = 0;
  WheelPhase phase = WheelPhase::Move;
  WheelModifiers modifiers;
};

struct ScrollSample {
  double time = 0;
  float dx = 0, dy = 0;
};

// A tab's momentum: idle while the velocity is (0, 0).
struct MomentumState {
  std::vector<ScrollSample> scroll_samples;  // oldest first, at most 0.1 s apart
  std::array<float, 2> momentum_velocity{0, 0};  // points per second
  double momentum_time = 0;
  std::uint8_t momentum_stalls = 0;

  bool gliding() const { return momentum_velocity[0] != 0 || momentum_velocity[1] != 0; }
  void stop() {
    momentum_velocity = {0, 0};
    momentum_stalls = 0;
  }
};

// Adds a sample, merging one of the same time and dropping those more than
// 0.1 s older than it; a non-finite sample is ignored.
void push_scroll_sample(std::vector<ScrollSample>& samples, double time, float dx, float dy);

// The speed of the fingers when they lifted, from the samples of the last
// 0.1 s; (0, 0) for a slow or stale gesture, at most 8000 points per second.
std::array<float, 2> release_velocity(std::span<const ScrollSample> samples, double now);

// What decides whether a glide may start or go on in this frame.
struct MomentumGate {
  bool animation_allowed = true;
  bool canvas_takes_pointer = true;
  bool middle_scroll_running = false;
  bool wheel_page_turn_pending = false;
  bool allowed() const {
    return animation_allowed && canvas_takes_pointer && !middle_scroll_running &&
           !wheel_page_turn_pending;
  }
};

struct MomentumFrame {
  std::span<const WheelEvent> wheel_events;
  double now = 0;
  MomentumGate gate;
  bool pointer_over_pages = false;        // a release starts a glide only over the pages
  std::array<float, 2> keyboard_scroll{0, 0};
  bool any_press = false;                 // a button or key went down this frame
  float zoom_factor = 1;                  // of the frame's zoom gesture
  std::array<float, 2> middle_scroll{0, 0};
};

struct MomentumStep {
  std::array<float, 2> step{0, 0};  // points to scroll this frame, wheel sign convention
  bool wants_repaint = false;       // a glide goes on
};

// The wheel pass and the decay of one frame.
MomentumStep run_momentum(MomentumState& state, const MomentumFrame& frame);

// Run after the scroll area applied the frame's scrolling: a glide that did
// not move the view for two frames (it ran into an end) stops.
void momentum_stall_check(MomentumState& state, std::array<float, 2> step, float moved);

struct ContentRange {
  float start = 0;   // layout y shown at the top of the scroll content
  float extent = 0;  // height of the scroll content
};

// Short content is centred in the view on whole device pixels; longer
// content gets a 28-point margin above and below.
ContentRange vertical_content_range(std::span<const LayoutRect> pages, bool continuous,
                                    std::span<const std::uint64_t> spread_pages, float view_height,
                                    float pixels_per_point);

}  // namespace pdfdrell::ui::canvas
