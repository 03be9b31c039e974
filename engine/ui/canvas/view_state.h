// The canvas's records kept on a document tab between frames: requests that
// the page layout honours on the next frame, wheel and momentum state, the
// find state and the small input states of the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/canvas/page_transforms.h"

namespace pdfdrell::ui::canvas {

enum class ZoomMode : std::uint8_t { FitWidth = 0, FitPage = 1, FitHeight = 2, Fixed = 3 };

inline constexpr float kMinZoom = 0.08f;
inline constexpr float kMaxZoom = 64.0f;
// At zoom 1 a PDF unit takes 4/3 points of the screen.
inline constexpr float kPointsPerPdfUnit = 4.0f / 3.0f;

// Scroll so that fraction `fraction` of the page's height is at the top of
// the view; horizontally as the mode says (reset to None when read).
struct PageReveal {
  enum class Horizontal : std::uint8_t { None, LeftEdge, RightEdge };
  std::uint64_t page = 0;
  float fraction = 0;
  Horizontal horizontal = Horizontal::None;
  friend bool operator==(const PageReveal&, const PageReveal&) = default;
};

// Scroll so that the page point lands at (ox, oy) from the view's top-left,
// on each axis whose fraction is present; the other axis is left alone.
struct PointScroll {
  std::optional<float> fx, fy;
  std::uint64_t page = 0;
  float ox = 0, oy = 0;
  friend bool operator==(const PointScroll&, const PointScroll&) = default;
};

// After laying the pages out (at a new zoom), put the page point (fx, fy),
// fractions of the page's screen rectangle, at (sx, sy) from the view's
// top-left.
struct PagePoint {
  std::uint64_t page = 0;
  float fx = 0, fy = 0;
  float sx = 0, sy = 0;
  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// A page point that zooming keeps at the centre of the view.
struct FocusPoint {
  std::uint64_t page = 0;
  float fx = 0, fy = 0;
  friend bool operator==(const FocusPoint&, const FocusPoint&) = default;
};

// Wheel acceleration of one axis: the latest wheel streak.
struct NotchState {
  double time = 0;
  std::uint32_t count = 0;
  std::int8_t direction = 0;
  friend bool operator==(const NotchState&, const NotchState&) = default;
};

// One match of the find bar: glyphs [start, end) of the page's text.
struct FindMatch {
  std::uint64_t page = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

// A tab's search; the tab holds none while the find bar is closed.
struct FindState {
  std::optional<std::uint64_t> current;  // index into `matches`
  // The page from which the search looks for its first match.
  std::optional<std::uint64_t> jump_page;
  // The view was moved to a match by the search, to `moved_to_page`.
  bool view_moved = false;
  std::uint64_t moved_to_page = 0;
  std::string query;
  std::vector<FindMatch> matches;  // by page, then start
  std::string searched_query;      // the query when the search last started
  std::string replacement;         // the bar's second text
  bool jump_finished = false;
  bool focus_request = false;
  bool case_sensitive = false;
  bool whole_word = false;
  bool hidden = false;

  // Active: the query trimmed of white space is not empty.
  bool active() const;
  // The user moved the view: a later search starts from where the user is.
  void forget_position() {
    jump_page.reset();
    view_moved = false;
    jump_finished = true;
  }
};

// The wheel page-flip detector of layouts that show one page at a time.
struct WheelFlipState {
  std::uint8_t armed = 0;
  double gesture_start = 0;
  double last_event = 0;
  double last_wheel = 0;
  float accumulated = 0;
  std::uint8_t blocked = 0;
  std::uint8_t last_direction = 2;  // 0 previous, 1 next, 2 none
  std::uint8_t gesture = 2;         // 0 in a touchpad gesture, 1 its after-scroll, 2 none
  friend bool operator==(const WheelFlipState&, const WheelFlipState&) = default;
};

struct MotionSample {
  double time = 0;
  float dx = 0, dy = 0;
  friend bool operator==(const MotionSample&, const MotionSample&) = default;
};

// The pointer motion of the last tenth of a second, oldest first.
struct MotionSamples {
  std::vector<MotionSample> samples;
  void push(double time, float dx, float dy);
};

// Panning with the middle button held.
struct MiddleDragState {
  std::optional<std::array<float, 2>> marker;  // where to draw the marker this frame
  bool active = false;
  std::array<float, 2> last_position{};
  bool busy = false;  // the middle button took part in this frame
};

}  // namespace pdfdrell::ui::canvas
