#include "engine/ui/canvas/fit_visible.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/render/pool.h"
#include "engine/ui/canvas/render_key.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

// The page drawn on a worker of its own, waited for at most a little longer
// than the pool's own time limit (past which the pool answers a failure).
Expected<render::RenderResult, std::string> render_with_limit(
    const render::RenderSource& source, const render::RenderRequest& request,
    std::chrono::steady_clock::duration time_limit) {
  render::PoolSettings settings;
  settings.time_limit = time_limit;
  render::RenderPool pool(source.bytes, 1, source.options, /*inline_mode=*/false, settings);
  pool.submit({request});
  const auto deadline = std::chrono::steady_clock::now() + time_limit + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto result = pool.poll()) return std::move(*result);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return make_unexpected(std::string("the page took too long to draw"));
}

}  // namespace

std::optional<std::array<float, 4>> content_box(std::uint32_t width, std::uint32_t height,
                                                std::span<const std::uint32_t> pixels) {
  if (width == 0 || height == 0 || pixels.size() < std::uint64_t{width} * height) return std::nullopt;
  std::uint32_t left = width, top = height, right = 0, bottom = 0;
  bool found = false;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels.data() + std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t px = row[x];
      const std::uint32_t r = px & 0xff, g = (px >> 8) & 0xff, b = (px >> 16) & 0xff, a = px >> 24;
      if (a < 17 || (r >= 240 && g >= 240 && b >= 240)) continue;
      found = true;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (!found) return std::nullopt;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return std::array<float, 4>{left / w, top / h, right / w, bottom / h};
}

void fit_to_content(panes::DocTab& tab, std::uint32_t width, std::uint32_t height,
                    std::span<const std::uint32_t> pixels) {
  const auto box = content_box(width, height, pixels);
  const PlacedPage* painted = nullptr;
  for (const PlacedPage& p : tab.page_placements) {
    if (p.page == tab.current_page) {
      painted = &p;
      break;
    }
  }
  if (!box || painted == nullptr) {
    tab.zoom_mode = ZoomMode::FitWidth;
    return;
  }
  auto [l, t, r, b] = *box;
  float x0 = l, x1 = r, y0 = t, y1 = b;
  switch (tab.rotation % 360) {
    case 90:
      y0 = l, y1 = r, x0 = 1 - t, x1 = 1 - b;
      break;
    case 180:
      x0 = 1 - l, x1 = 1 - r, y0 = 1 - t, y1 = 1 - b;
      break;
    case 270:
      y0 = 1 - l, y1 = 1 - r, x0 = t, x1 = b;
      break;
    default:
      break;
  }
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const float content_width = painted->placement.rect.width() * std::max(x1 - x0, 0.01f);
  const float next = tab.zoom * std::max(tab.view_width - 32, 50.0f) / std::max(content_width, 1.0f);
  if (!std::isnan(next)) tab.zoom = std::clamp(next, kMinZoom, kMaxZoom);
  tab.zoom_mode = ZoomMode::Fixed;
  tab.pending_page_point =
      PagePoint{tab.current_page, std::clamp(x0, 0.0f, 1.0f), std::clamp(y0, 0.0f, 1.0f), 16, 28};
}

Expected<void, std::string> fit_visible(panes::DocTab& tab, const render::RenderSource* source,
                                        std::span<const render::PageInfo> pages,
                                        std::chrono::steady_clock::duration time_limit) {
  if (source == nullptr) return make_unexpected(std::string("no document"));
  const std::uint64_t page = tab.current_page;
  const float longer = page < pages.size() ? std::max(pages[page].width, pages[page].height) : 792.0f;
  float scale = 800.0f / longer;
  scale = std::isfinite(scale) ? std::clamp(scale, 0.1f, 4.0f) : 4.0f;
  render::RenderRequest request;
  request.page = page;
  request.scale = scale;
  request.render_options = page_render_key(scale);
  auto result = render_with_limit(*source, request, time_limit);
  if (!result) return make_unexpected(result.error());
  if (result->error) return make_unexpected(*result->error);
  fit_to_content(tab, result->width, result->height, result->pixels);
  return {};
}

}  // namespace pdfdrell::ui::canvas
