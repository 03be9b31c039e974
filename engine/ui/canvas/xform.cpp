#include "engine/ui/canvas/xform.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

constexpr double kFloor = 0.001;

double floored(double v) { return std::max(v, kFloor); }

// A fraction of the unrotated page (from its top-left) to PDF space.
std::array<double, 2> fraction_to_pdf(const render::PageInfo& page, double fx, double fy) {
  const auto& c = page.crop_box;  // x0, y0, x1, y1
  return {c[0] + (c[2] - c[0]) * fx, c[3] - (c[3] - c[1]) * fy};
}

Fractions turn(double fx, double fy, std::uint32_t rotation) {
  return turn_fractions({static_cast<float>(fx), static_cast<float>(fy)}, rotation);
}

std::uint32_t own_rotation(const render::PageInfo& page) {
  return page.rotation < 0 ? 0u : static_cast<std::uint32_t>(page.rotation);
}

}  // namespace

std::array<double, 2> view_point_to_pdf(const PagePlacement& placement,
                                        std::span<const render::PageInfo> pages, std::size_t index,
                                        std::array<float, 2> point) {
  const render::PageInfo& page = pages[index];
  const SurfaceRect& r = placement.rect;
  const double fx0 = (point[0] - r.x0) / floored(r.width());
  const double fy0 = (point[1] - r.y0) / floored(r.height());
  const Fractions displayed = unturn_fractions(
      {static_cast<float>(fx0), static_cast<float>(fy0)}, placement.rotation);
  const double fx = displayed.x * placement.view_width / floored(page.width);
  const double fy = displayed.y * placement.view_height / floored(page.height);
  const Fractions unrotated =
      unturn_fractions({static_cast<float>(fx), static_cast<float>(fy)}, own_rotation(page));
  return fraction_to_pdf(page, unrotated.x, unrotated.y);
}

std::array<double, 4> pdf_span_to_view_box(const render::PageInfo& page, std::array<double, 2> a,
                                           std::array<double, 2> b) {
  const auto& c = page.crop_box;
  const double w = floored(c[2] - c[0]);
  const double h = floored(c[3] - c[1]);
  const auto to_view = [&](std::array<double, 2> p) {
    const Fractions f = turn((p[0] - c[0]) / w, (c[3] - p[1]) / h, own_rotation(page));
    return std::array<double, 2>{f.x * static_cast<double>(page.width), f.y * static_cast<double>(page.height)};
  };
  const auto va = to_view(a);
  const auto vb = to_view(b);
  // A not-a-number coordinate of the second point gives the first point's.
  const double left = vb[0] < va[0] ? vb[0] : va[0];
  const double top = vb[1] < va[1] ? vb[1] : va[1];
  const Fractions corner = unturn_fractions(
      {static_cast<float>(left / floored(page.width)), static_cast<float>(top / floored(page.height))},
      own_rotation(page));
  const auto pdf = fraction_to_pdf(page, corner.x, corner.y);
  return {pdf[0], pdf[1], std::fabs(va[0] - vb[0]), std::fabs(va[1] - vb[1])};
}

}  // namespace pdfdrell::ui::canvas
