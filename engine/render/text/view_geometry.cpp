#include "engine/render/text/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::render {
namespace {

// Fractions (u, v) of the unrotated page from its top-left, then the page box
// with y flipped; every step in 32-bit floats.
std::pair<float, float> map_point(const PageViewFrame& f, float x, float y) {
  const float fx = x / std::max(f.width, 0.001f);
  const float fy = y / std::max(f.height, 0.001f);
  float u = fx, v = fy;
  switch (f.rotation) {
    case 90: u = fy, v = 1 - fx; break;
    case 180: u = 1 - fx, v = 1 - fy; break;
    case 270: u = 1 - fy, v = fx; break;
    default: break;
  }
  const float w = f.page_box[2] - f.page_box[0];
  const float h = f.page_box[3] - f.page_box[1];
  return {f.page_box[0] + w * u, f.page_box[3] - h * v};
}

}  // namespace

PageViewFrame view_frame(const PageInfo& page) {
  PageViewFrame f;
  f.page_box = page.crop_box;
  f.width = page.width;
  f.height = page.height;
  f.rotation = static_cast<std::uint16_t>(page.rotation);
  return f;
}

std::pair<std::optional<float>, std::optional<float>> view_point_to_pdf(
    const PageViewFrame& frame, std::optional<float> x, std::optional<float> y) {
  const bool has_x = x && std::isfinite(*x);
  const bool has_y = y && std::isfinite(*y);
  // Each result depends on one input only; the other is a placeholder.
  const auto [px, py] = map_point(frame, has_x ? *x : 0, has_y ? *y : 0);
  const bool crossed = frame.rotation == 90 || frame.rotation == 270;
  std::optional<float> out_x, out_y;
  if (crossed ? has_y : has_x) out_x = px;
  if (crossed ? has_x : has_y) out_y = py;
  return {out_x, out_y};
}

std::array<double, 8> view_rect_to_pdf(const PageViewFrame& frame, const TextRect& r) {
  const std::pair<float, float> corners[4] = {map_point(frame, r.x0, r.y0), map_point(frame, r.x1, r.y0),
                                              map_point(frame, r.x0, r.y1), map_point(frame, r.x1, r.y1)};
  std::array<double, 8> out{};
  for (std::size_t k = 0; k < 4; ++k) {
    out[2 * k] = corners[k].first;
    out[2 * k + 1] = corners[k].second;
  }
  return out;
}

}  // namespace pdfdrell::render
