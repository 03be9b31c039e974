#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/page_frame.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::render {

TextPageFrame text_page_frame(const std::array<double, 4>& media, const std::array<double, 4>& crop,
                              float user_unit, std::uint8_t quarter_turns) {
  // fmax and fmin pass over a NaN bound.
  double x0 = text_detail::max_nan(text_detail::min_nan(media[0], media[2]), text_detail::min_nan(crop[0], crop[2]));
  double y0 = text_detail::max_nan(text_detail::min_nan(media[1], media[3]), text_detail::min_nan(crop[1], crop[3]));
  double x1 = text_detail::min_nan(text_detail::max_nan(media[0], media[2]), text_detail::max_nan(crop[0], crop[2]));
  double y1 = text_detail::min_nan(text_detail::max_nan(media[1], media[3]), text_detail::max_nan(crop[1], crop[3]));
  constexpr float kTiny = 0.000244140625f;  // 2^-12
  float w = static_cast<float>(text_detail::max_nan(x1, x0) - x0);
  float h = static_cast<float>(text_detail::max_nan(y1, y0) - y0);
  if (!(std::fabs(w) > kTiny) || !(std::fabs(h) > kTiny)) {
    x0 = 0, y0 = 0, x1 = 612, y1 = 792;
    w = 612, h = 792;
  } else if (user_unit > 0 && std::isfinite(user_unit)) {
    // Each side at least the smallest s with s * user unit >= 1.
    float s = 1.0f / user_unit;
    if (std::isfinite(s) && s * user_unit < 1.0f) s = std::nextafter(s, INFINITY);
    if (std::isfinite(s)) {
      w = text_detail::max_nan(w, s);
      h = text_detail::max_nan(h, s);
    }
  }
  const double u = user_unit;
  TextPageFrame frame;
  const float uw = w * user_unit;
  const float uh = h * user_unit;
  const bool sideways = (quarter_turns & 1) != 0;
  frame.width = sideways ? uh : uw;
  frame.height = sideways ? uw : uh;
  // Unturned, top-down: (x - x0) u, (y1 - y) u; then the clockwise turn.
  const TextMatrix top_down{u, 0, 0, -u, -x0 * u, y1 * u};
  const double tw = static_cast<double>(x1 - x0) * u;
  const double th = static_cast<double>(y1 - y0) * u;
  TextMatrix turn;
  switch (quarter_turns & 3) {
    case 1: turn = {0, 1, -1, 0, th, 0}; break;         // (X, Y) = (h - y, x)
    case 2: turn = {-1, 0, 0, -1, tw, th}; break;       // (w - x, h - y)
    case 3: turn = {0, -1, 1, 0, 0, tw}; break;         // (y, w - x)
    default: break;
  }
  frame.to_page = top_down * turn;
  const PointD corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  for (const PointD& c : corners) {
    const PointD p = apply(frame.to_page, c);
    bx0 = text_detail::min_nan(bx0, p.x), by0 = text_detail::min_nan(by0, p.y);
    bx1 = text_detail::max_nan(bx1, p.x), by1 = text_detail::max_nan(by1, p.y);
  }
  frame.page_box = {bx0, by0, bx1, by1};
  return frame;
}

}  // namespace pdfdrell::render
