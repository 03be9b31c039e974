// Zooming a tab while keeping the spot the user looks at in place: the zoom
// changes now, and a pending page point tells the layout of the next frame
// where the anchored spot must land.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::panes {

using namespace canvas;

namespace {

constexpr std::array<float, 17> kZoomPresets = {0.1f, 0.25f, 0.33f, 0.5f, 0.66f, 0.75f,
                                                1.0f, 1.25f, 1.5f,  2.0f, 3.0f,  4.0f,
                                                6.0f, 8.0f,  12.0f, 16.0f, 32.0f};

}  // namespace

void DocTab::zoom_at_point(float new_zoom, float x, float y) {
  if (!std::isfinite(new_zoom) || !std::isfinite(x) || !std::isfinite(y)) return;
  new_zoom = std::clamp(new_zoom, kMinZoom, kMaxZoom);
  if (new_zoom == zoom && zoom_mode == ZoomMode::Fixed) return;
  std::optional<PagePoint> anchor;
  if (focus_point) {
    anchor = PagePoint{focus_point->page, focus_point->fx, focus_point->fy, view_width / 2,
                       view_height / 2};
  } else if (page_placements.empty()) {
    zoom = new_zoom;
    zoom_mode = ZoomMode::Fixed;
    pending_page_reveal = PageReveal{current_page, 0.0f, PageReveal::Horizontal::None};
    return;
  } else {
    const PlacedPage* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    for (const PlacedPage& placed : page_placements) {
      const SurfaceRect& r = placed.placement.rect;
      float d = std::numeric_limits<float>::infinity();
      if (r.x0 <= r.x1 && r.y0 <= r.y1) {
        const float dx = x < r.x0 ? r.x0 - x : x > r.x1 ? x - r.x1 : 0.0f;
        const float dy = y < r.y0 ? r.y0 - y : y > r.y1 ? y - r.y1 : 0.0f;
        d = dx * dx + dy * dy;
      }
      if (best == nullptr || d < best_distance) {
        best = &placed;
        best_distance = d;
      }
    }
    const SurfaceRect& r = best->placement.rect;
    const float fx = r.width() > 0 ? (x - r.x0) / r.width() : 0.0f;
    const float fy = r.height() > 0 ? (y - r.y0) / r.height() : 0.0f;
    anchor = PagePoint{best->page, fx, fy,
                       x - view_rect.x0, y - view_rect.y0};
  }
  zoom = new_zoom;
  zoom_mode = ZoomMode::Fixed;
  pending_page_point = anchor;
}

void DocTab::zoom_keep_center(float new_zoom) {
  float x = 0, y = 0;
  if (!view_rect.empty()) {
    x = (view_rect.x0 + view_rect.x1) / 2;
    y = (view_rect.y0 + view_rect.y1) / 2;
  }
  zoom_at_point(new_zoom, x, y);
}

void DocTab::zoom_step(bool zoom_in) {
  std::optional<float> next;
  if (zoom_in) {
    const float c = zoom * 1.01f;
    for (float preset : kZoomPresets) {
      if (preset > c) {
        next = preset;
        break;
      }
    }
  } else {
    const float c = zoom * 0.99f;
    for (float preset : kZoomPresets) {
      if (preset < c) next = preset;
    }
  }
  if (next) zoom_keep_center(*next);
}

}  // namespace pdfdrell::ui::panes
