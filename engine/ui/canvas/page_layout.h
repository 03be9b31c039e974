// Where a tab's pages sit in the page view's scroll content: one rectangle
// per page in points of the interface, origin at the content's top left,
// rebuilt every frame from the page sizes, the zoom and the layout flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pdfdrell::ui::canvas {

struct LayoutRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// A page as displayed, in PDF points.
struct PageSize {
  float width = 612, height = 792;
};

struct LayoutInput {
  std::span<const PageSize> pages;
  float zoom = 1;
  int rotation = 0;  // degrees of the view rotation
  bool two_page = false;
  bool continuous = true;
  bool cover_page = false;
  bool page_gaps = true;
  std::uint64_t current_page = 0;
  float view_width = 0;  // points
  float pixels_per_point = 1;
};

struct PageLayout {
  float content_width = 0;
  std::vector<LayoutRect> pages;  // index i is page i
};

inline constexpr float kLayoutSideMargin = 70;
inline constexpr float kLayoutTopMargin = 28;
inline constexpr float kPageGap = 14;
// Interface points per PDF point at zoom 1.
inline constexpr float kPointsPerPdfPoint = 4.0f / 3.0f;

PageLayout layout_pages(const LayoutInput& input);

// The pages of the tab's current spread: none, one, or two in ascending order.
std::vector<std::uint64_t> current_spread_pages(bool two_page, bool cover_page,
                                                std::uint64_t current_page,
                                                std::uint64_t page_count);

// Whether the view turns pages sideways (90 or 270 degrees).
inline bool quarter_turn(int rotation) {
  const int r = ((rotation % 360) + 360) % 360;
  return r == 90 || r == 270;
}

}  // namespace pdfdrell::ui::canvas
