// What the document view keeps on a tab between frames: the scroll area's
// last offset and size, its edges, the settle windows of render planning,
// the wheel's glide and the presenter's press state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pdfdrell::ui::canvas {

// The page view's vertical edges for wheel paging in layouts that show one
// spread at a time; meaningful while `edge_page` is the current page.
struct EdgeState {
  std::uint64_t edge_page = 0;
  bool at_top = false;
  bool at_bottom = false;
  friend bool operator==(const EdgeState&, const EdgeState&) = default;
};

// The smooth glide of wheel steps.
struct WheelSmoothing {
  std::optional<double> last_time;
  std::array<float, 2> remainder{0, 0};
  friend bool operator==(const WheelSmoothing&, const WheelSmoothing&) = default;
};

}  // namespace pdfdrell::ui::canvas
