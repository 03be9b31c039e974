#include "engine/ui/canvas/text_box_placement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/fonts/appearance_text.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::ui::canvas {
namespace {

struct Direction {
  double x = 0, y = 0;
};

int normal_rotation(int rotation) {
  return rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
}

// The displayed right and down directions in PDF space.
std::pair<Direction, Direction> directions(int rotation) {
  switch (normal_rotation(rotation)) {
    case 90: return {{0, 1}, {1, 0}};
    case 180: return {{-1, 0}, {0, 1}};
    case 270: return {{0, -1}, {-1, 0}};
    default: return {{1, 0}, {0, -1}};
  }
}

bool finite(const engine::OpRect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

engine::OpRect unrotated(double x, double y, double width, double height) {
  return {x, y - height, x + width, y};
}

std::size_t line_count(std::string_view text, double size, double width) {
  return std::max<std::size_t>(fonts::wrap_helvetica_lines(text, size, width).size(), 1);
}

}  // namespace

engine::OpRect box_at(engine::OpPoint corner, double width, double height, int rotation) {
  const auto [right, down] = directions(rotation);
  const double xa = corner.x + width * right.x + height * down.x;
  const double ya = corner.y + width * right.y + height * down.y;
  return {std::min(corner.x, xa), std::min(corner.y, ya), std::max(corner.x, xa), std::max(corner.y, ya)};
}

engine::OpRect text_box_at_point(double x, double y, std::string_view text, double size,
                                 int rotation, double min_width) {
  double widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::string_view piece = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    widest = std::max(widest, fonts::helvetica_text_width(piece, size));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  const double width = std::clamp(widest + 8, std::min(min_width, kMaxTextBoxWidth), kMaxTextBoxWidth);
  const double lines = static_cast<double>(line_count(text, size, width - 4));
  const double height = size * lines * 1.2 + 6;
  const engine::OpRect box = box_at({x, y}, width, height, rotation);
  if (!std::isfinite(width) || !std::isfinite(height) || !finite(box)) return unrotated(x, y, width, height);
  return box;
}

engine::OpRect grow_text_box_to_fit(const render::PageInfo& page, engine::OpPoint corner,
                                    double width, double height, std::string_view text,
                                    double size, double border_width) {
  const double margin = 2 * (std::max(border_width, 0.0) + 2);
  const double lines = static_cast<double>(line_count(text, size, std::max(width - margin, 1.0)));
  const double needed = margin + size * lines * 1.2 + 2;
  const int rotation = normal_rotation(page.rotation);

  // The corner in view coordinates: points from the displayed top-left, y down.
  const double left = page.crop_box[0], bottom = page.crop_box[1];
  const double crop_w = std::max(static_cast<double>(page.crop_box[2]) - left, 0.001);
  const double crop_h = std::max(static_cast<double>(page.crop_box[3]) - bottom, 0.001);
  const double view_w = std::max(static_cast<double>(page.width), 0.001);
  const double view_h = std::max(static_cast<double>(page.height), 0.001);
  const double fx = (corner.x - left) / crop_w;
  const double fy = (page.crop_box[3] - corner.y) / crop_h;  // from the unrotated top
  double tx = fx, ty = fy;
  switch (rotation) {
    case 90: tx = 1 - fy; ty = fx; break;
    case 180: tx = 1 - fx; ty = 1 - fy; break;
    case 270: tx = fy; ty = 1 - fx; break;
    default: break;
  }
  const double view_x = tx * view_w;
  double view_y = ty * view_h;
  if (height < needed && needed <= view_h) {
    height = needed;
    view_y = std::max(std::min(view_y, view_h - needed), 0.0);
  }
  // Back to PDF points.
  const double ux = view_x / view_w, uy = view_y / view_h;
  double gx = ux, gy = uy;
  switch (rotation) {
    case 90: gx = uy; gy = 1 - ux; break;
    case 180: gx = 1 - ux; gy = 1 - uy; break;
    case 270: gx = 1 - uy; gy = ux; break;
    default: break;
  }
  const engine::OpPoint back{left + gx * crop_w, page.crop_box[3] - gy * crop_h};
  if (!std::isfinite(back.x) || !std::isfinite(back.y) || !std::isfinite(width) || !std::isfinite(height)) {
    return unrotated(back.x, back.y, width, height);
  }
  return box_at(back, width, height, rotation);
}

}  // namespace pdfdrell::ui::canvas
