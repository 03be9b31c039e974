#include "engine/ui/canvas/view_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {

std::optional<std::uint8_t> parse_scroll_speed(std::string_view text) {
  const auto same = [&](std::string_view word) {
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  };
  if (same("slow")) return 0;
  if (same("normal")) return 1;
  if (same("fast")) return 2;
  return std::nullopt;
}

float scroll_speed_points(std::uint8_t speed) {
  switch (speed) {
    case 0: return 50;
    case 2: return 200;
    default: return 100;
  }
}

}  // namespace pdfdrell::ui::canvas

namespace pdfdrell::ui::panes {

using namespace canvas;

void DocTab::set_page_gaps(bool show) {
  if (page_gaps == show) return;
  if (!organize_view && !view_rect.empty() && !page_placements.empty()) {
    const float cx = (view_rect.x0 + view_rect.x1) / 2;
    const float cy = (view_rect.y0 + view_rect.y1) / 2;
    const PlacedPage* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    for (const PlacedPage& placed : page_placements) {
      const SurfaceRect& r = placed.placement.rect;
      if (r.empty()) continue;
      const float dx = cx < r.x0 ? r.x0 - cx : cx > r.x1 ? cx - r.x1 : 0.0f;
      const float dy = cy < r.y0 ? r.y0 - cy : cy > r.y1 ? cy - r.y1 : 0.0f;
      const float d = dx * dx + dy * dy;
      if (best == nullptr || d < best_distance) {
        best = &placed;
        best_distance = d;
      }
    }
    if (best != nullptr) {
      const SurfaceRect& r = best->placement.rect;
      pending_page_point = PagePoint{best->page, (cx - r.x0) / r.width(), (cy - r.y0) / r.height(),
                                     cx - view_rect.x0, cy - view_rect.y0};
    }
  }
  page_gaps = show;
}

void DocTab::zoom_to_rect(const SurfaceRect& rect) {
  const float cx = (rect.x0 + rect.x1) / 2;
  const float cy = (rect.y0 + rect.y1) / 2;
  const PlacedPage* hit = nullptr;
  for (const PlacedPage& placed : page_placements) {
    const SurfaceRect& r = placed.placement.rect;
    if (cx >= r.x0 && cx <= r.x1 && cy >= r.y0 && cy <= r.y1) {
      hit = &placed;
      break;
    }
  }
  if (hit == nullptr) return;
  const SurfaceRect& r = hit->placement.rect;
  const float fx = r.width() > 0 ? std::clamp((cx - r.x0) / r.width(), 0.0f, 1.0f) : 0.0f;
  const float fy = r.height() > 0 ? std::clamp((cy - r.y0) / r.height(), 0.0f, 1.0f) : 0.0f;
  zoom_mode = ZoomMode::Fixed;
  pending_page_point = PagePoint{hit->page, fx, fy, view_rect.width() / 2, view_rect.height() / 2};
  const float ratio = std::min(view_rect.width() / std::max(rect.width(), 1.0f),
                               view_rect.height() / std::max(rect.height(), 1.0f));
  const float next = zoom * ratio;
  if (!std::isnan(next)) zoom = std::clamp(next, kMinZoom, kMaxZoom);
}

}  // namespace pdfdrell::ui::panes
