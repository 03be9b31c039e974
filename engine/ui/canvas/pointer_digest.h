// The pointer input of one frame condensed for a canvas area allocated in
// the same frame: which presses and releases of the primary button belong
// to the area, where the press began, whether the pointer is over it, the
// buttons down and the modifiers that go with the press.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/ui/canvas/content_range.h"

namespace pdfdrell::ui::canvas {

using Point = std::array<float, 2>;

// One pointer-button event of the frame, in arrival order.
struct ButtonEvent {
  std::uint8_t button = 0;  // 0 primary, 1 secondary, 2 middle, 3 and 4 extra
  bool released = false;
  Point position{0, 0};
  WheelModifiers modifiers;  // held when it happened
};

struct PointerFrame {
  std::optional<Point> latest;
  std::optional<Point> press_origin;  // where the held button went down
  std::array<bool, 5> down{};
  WheelModifiers modifiers;  // now
  std::vector<ButtonEvent> events;
};

// What the toolkit says of the area this frame.
struct AreaFacts {
  bool dragged = false;
  bool drag_stopped = false;
  bool drag_started = false;
  bool primary_down_at_drag_start = false;
  std::optional<Point> interact_pos;
  // Inside the area and not covered by another layer.
  std::function<bool(Point)> hover_test;
};

struct PressEntry {
  bool released = false;
  Point position{0, 0};
  friend bool operator==(const PressEntry&, const PressEntry&) = default;
};

inline constexpr std::size_t kMaxPressEntries = 8;

struct CanvasPointerDigest {
  std::vector<PressEntry> presses;  // at most 8; empty unless the area owns the pointer
  bool over_area = false;
  Point latest{0, 0};
  bool press_known = false;
  Point press_position{0, 0};
  bool primary_released = false;
  Point first_position{0, 0};
  bool primary_down = false;
  bool any_down = false;
  WheelModifiers modifiers;
  bool primary_down_at_drag_start = false;
};

// `ignore`: the canvas leaves the pointer to other widgets unless it is
// being dragged.
CanvasPointerDigest read_canvas_pointer(const PointerFrame& frame, const AreaFacts& area,
                                        bool ignore);

}  // namespace pdfdrell::ui::canvas
