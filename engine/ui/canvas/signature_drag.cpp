#include "engine/ui/canvas/signature_drag.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine/session.h"

namespace pdfdrell::ui::canvas {
namespace {

bool finite(float v) { return std::isfinite(v); }

// A pixel count of the page at a scale, or none past what a request holds.
std::optional<std::uint32_t> pixels(float extent) {
  const double v = std::ceil(static_cast<double>(extent));
  if (!std::isfinite(v) || v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::uint64_t stamp_key(float scale) {
  const double v = static_cast<double>(scale) * 1000.0;
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

std::array<float, 4> signature_view_rect(const render::PageInfo& info, std::array<float, 4> rect) {
  const auto& crop = info.crop_box;
  const float w = std::max(crop[2] - crop[0], 0.001f);
  const float h = std::max(crop[3] - crop[1], 0.001f);
  const auto own = static_cast<std::uint32_t>(((info.rotation % 360) + 360) % 360);
  const Fractions a = turn_fractions({(rect[0] - crop[0]) / w, (crop[3] - rect[1]) / h}, own);
  const Fractions b = turn_fractions({(rect[2] - crop[0]) / w, (crop[3] - rect[3]) / h}, own);
  const float ax = a.x * info.width, ay = a.y * info.height;
  const float bx = b.x * info.width, by = b.y * info.height;
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

SignatureDragStamp start_signature_drag_stamp(const engine::Session& session, std::array<float, 4> signature_rect) {
  return SignatureDragStamp(render::RenderPool::for_preview(session.render_source()), signature_rect);
}

std::uint8_t SignatureDragStamp::update(toolkit::Context& context, std::uint64_t page,
                                        const render::PageInfo& info, float wanted_scale) {
  const auto r = signature_view_rect(info, signature_rect);
  const float longer = std::max(r[2] - r[0], r[3] - r[1]);
  const float limit = kStampMaxPixels / std::max(longer, 1.0f);
  const float scale = std::min(wanted_scale, limit);
  if (!finite(scale) || !(scale > 0) || !std::all_of(r.begin(), r.end(), finite)) return kStampUnavailable;
  const auto page_w = pixels(info.width * scale);
  const auto page_h = pixels(info.height * scale);
  if (!page_w || !page_h) return kStampUnavailable;

  // The signature's pixels with a margin of one, cut to the page.
  const auto origin = [&](float v, std::uint32_t limit_px) {
    const double o = std::floor(static_cast<double>(v) * scale) - 1;
    return static_cast<std::uint32_t>(std::clamp(o, 0.0, static_cast<double>(limit_px)));
  };
  const auto far = [&](float v, std::uint32_t start, std::uint32_t limit_px) {
    const double f = std::ceil(static_cast<double>(v) * scale) + 1;
    return static_cast<std::uint32_t>(std::clamp(f, static_cast<double>(start), static_cast<double>(limit_px)));
  };
  const std::uint32_t x0 = origin(r[0], *page_w), y0 = origin(r[1], *page_h);
  const std::uint32_t x1 = far(r[2], x0, *page_w), y1 = far(r[3], y0, *page_h);
  const render::TileRect tile{x0, y0, x1 - x0, y1 - y0};

  const std::uint64_t key = stamp_key(scale);
  if (submitted != key) {
    render::RenderRequest request;
    request.page = page;
    request.render_options = key;
    request.tile = tile;
    request.scale = scale;
    request.kind = render::RenderKind::Image;
    pool.submit({request});
    submitted = key;
  }
  if (received != key) {
    if (std::optional<render::RenderResult> result = pool.poll()) {
      if (result->request.render_options == key) {
        received = key;
        if (result->error || !result->request.tile) return kStampUnavailable;
        auto loaded = context.load_texture("signature-drag-stamp", result->width, result->height, result->pixels);
        // A stamp the GPU will not take is no better than a failed render.
        if (!loaded) return kStampUnavailable;
        texture = std::move(*loaded);
        texture_key = key;
        const render::TileRect& done = *result->request.tile;
        area_min = {static_cast<float>(done.x) / scale, static_cast<float>(done.y) / scale};
        area_max = {static_cast<float>(done.x + done.width) / scale,
                    static_cast<float>(done.y + done.height) / scale};
      }
    }
  }
  return !texture || texture_key != key ? kStampRendering : kStampReady;
}

void SignatureDragStamp::paint(toolkit::MeshPainter& painter, const PagePlacement& placement,
                               std::span<const render::PageInfo> pages, std::uint64_t page,
                               const SurfaceRect& target) const {
  if (!texture || page >= pages.size()) return;
  const SurfaceRect s = map_page_rect(placement, pages, page, signature_rect[0], signature_rect[1],
                                      signature_rect[2], signature_rect[3]);
  if (!(s.width() >= 0.01f) || !(s.height() >= 0.01f)) return;
  const float view_w = std::max(placement.view_width > 0 ? placement.view_width : pages[page].width, 0.001f);
  const float view_h = std::max(placement.view_height > 0 ? placement.view_height : pages[page].height, 0.001f);
  const float sx = target.width() / s.width(), sy = target.height() / s.height();
  toolkit::TexturedMesh mesh;
  mesh.texture = texture->id();
  const std::array<std::array<float, 2>, 4> corners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (const auto& c : corners) {
    const float ax = c[0] == 0 ? area_min[0] : area_max[0];
    const float ay = c[1] == 0 ? area_min[1] : area_max[1];
    const auto at = place_fractions(placement, turn_fractions({ax / view_w, ay / view_h}, placement.rotation));
    mesh.vertices.push_back({target.x0 + (at[0] - s.x0) * sx, target.y0 + (at[1] - s.y0) * sy, c[0], c[1],
                             0xffffffff});
  }
  mesh.indices = {0, 1, 2, 0, 2, 3};
  painter.add_mesh(std::move(mesh));
}

}  // namespace pdfdrell::ui::canvas
