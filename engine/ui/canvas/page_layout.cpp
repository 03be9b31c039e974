#include "engine/ui/canvas/page_layout.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

// The page's displayed size in interface points. Without gaps each side is
// snapped to whole device pixels, so that pages that touch meet on a pixel
// edge instead of blending into a seam.
std::pair<float, float> displayed_size(const LayoutInput& in, const PageSize& page, float k) {
  float w = page.width, h = page.height;
  if (quarter_turn(in.rotation)) std::swap(w, h);
  if (in.page_gaps) return {w * k, h * k};
  const float ppp = in.pixels_per_point > 0 && std::isfinite(in.pixels_per_point)
                        ? in.pixels_per_point
                        : 1.0f;
  const auto snap = [&](float side) {
    return std::max(std::ceil(side * k * ppp - 0.01f), 1.0f) / ppp;
  };
  return {snap(w), snap(h)};
}

}  // namespace

PageLayout layout_pages(const LayoutInput& in) {
  PageLayout out;
  const float k = in.zoom * kPointsPerPdfPoint;
  const bool turned = quarter_turn(in.rotation);
  const auto side = [&](const PageSize& p) { return turned ? p.height : p.width; };

  float widest = 0;
  if (!in.pages.empty()) {
    if (!in.two_page && !in.continuous) {
      const std::size_t c =
          static_cast<std::size_t>(std::min<std::uint64_t>(in.current_page, in.pages.size() - 1));
      widest = side(in.pages[c]);
    } else {
      for (const PageSize& p : in.pages) widest = std::max(widest, side(p));
    }
  }
  const float columns = in.two_page ? 2.0f : 1.0f;
  out.content_width = std::max(in.view_width, columns * widest * k + 2 * kLayoutSideMargin);
  const float gap = in.page_gaps ? kPageGap : 0.0f;

  out.pages.reserve(in.pages.size());
  if (!in.two_page) {
    float y = kLayoutTopMargin;
    for (const PageSize& p : in.pages) {
      const auto [w, h] = displayed_size(in, p, k);
      const float x = std::max((out.content_width - w) / 2, kLayoutSideMargin);
      out.pages.push_back({x, y, x + w, y + h});
      y += h + gap;
    }
    return out;
  }

  float top = kLayoutTopMargin;
  std::size_t i = 0;
  const std::size_t n = in.pages.size();
  while (i < n) {
    const bool cover_row = in.cover_page && i == 0;
    const std::size_t count = cover_row ? 1 : std::min<std::size_t>(2, n - i);
    float row_width = 0, row_height = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const auto [w, h] = displayed_size(in, in.pages[i + j], k);
      row_width += w;
      row_height = std::max(row_height, h);
    }
    row_width += gap * static_cast<float>(count - 1);
    // The cover page stands alone in the right-hand column.
    float x = cover_row ? std::max(out.content_width / 2 + gap / 2, kLayoutSideMargin)
                        : std::max((out.content_width - row_width) / 2, kLayoutSideMargin);
    for (std::size_t j = 0; j < count; ++j) {
      const auto [w, h] = displayed_size(in, in.pages[i + j], k);
      const float y = top + (row_height - h) / 2;
      out.pages.push_back({x, y, x + w, y + h});
      x += w + gap;
    }
    top += row_height + gap;
    i += count;
  }
  return out;
}

std::vector<std::uint64_t> current_spread_pages(bool two_page, bool cover_page,
                                                std::uint64_t current_page,
                                                std::uint64_t page_count) {
  if (page_count == 0) return {};
  const std::uint64_t c = std::min(current_page, page_count - 1);
  if (!two_page) return {c};
  std::uint64_t start = 0;
  if (cover_page) {
    if (c == 0) return {0};
    start = c % 2 == 0 ? c - 1 : c;
  } else {
    start = c - c % 2;
  }
  if (start < page_count - 1) return {start, start + 1};
  return {start};
}

}  // namespace pdfdrell::ui::canvas
