// The page view: where its scroll area is to be scrolled in the frame (jumps
// other parts asked for, the Hand tool's drag, the first display of a tab),
// and what the frame did with it afterwards (edges reached, movement and its
// direction, the settle window of render planning).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/ui/canvas/page_layout.h"
#include "engine/ui/canvas/page_view_state.h"
#include "engine/ui/canvas/view_state.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// The horizontal and top margins that a page reveal keeps.
inline constexpr float kRevealMargin = 70;
inline constexpr float kScrollSettle = 0.25;
inline constexpr float kScrollMoveThreshold = 2;

struct ScrollTargetInput {
  std::span<const LayoutRect> pages;
  float content_start = 0;                 // layout y at the top of the content
  std::array<float, 2> max_offset{0, 0};
  std::array<float, 2> view_size{0, 0};
  std::array<float, 2> last_offset{0, 0};
  bool first_display = false;
  std::optional<std::array<float, 2>> hand_drag;  // pointer movement to follow
  std::optional<std::array<float, 2>> pending_scroll_offset;
  std::optional<PagePoint> page_point;
  std::optional<PageReveal> reveal;
  std::optional<PointScroll> point_scroll;
  std::span<const std::uint64_t> spread;
  bool page_gaps = true;
};

struct ScrollTargets {
  std::optional<float> x, y;
  friend bool operator==(const ScrollTargets&, const ScrollTargets&) = default;
};

ScrollTargets scroll_targets(const ScrollTargetInput& in);

// What the scroll area reported after it was shown.
struct PageViewReadback {
  std::array<float, 2> offset{0, 0};  // clamped to 0 .. max
  std::array<float, 2> max_offset{0, 0};
  std::array<float, 2> view_size{0, 0};
  float view_left = 0, view_right = 0;
  // The horizontal extent of the drawn pages on screen, when any were drawn.
  std::optional<std::array<float, 2>> drawn_extent_x;
  std::span<const std::uint64_t> candidates;
  double now = 0;
  bool scroll_widget_used = false;
};

struct PageViewAfter {
  bool moved = false;        // more than 2 points: a settle window opened
  float distance = 0;        // how far the offset moved this frame
  bool forget_search = false;
};

// Edges, motion and direction of the frame; updates the tab's records.
PageViewAfter after_page_view(panes::DocTab& tab, const PageViewReadback& readback);

}  // namespace pdfdrell::ui::canvas
