#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/drawn_extent.h"

#include <cmath>

namespace pdfdrell::render {
namespace {

// lo <= hi in both coordinates; a NaN makes the box empty.
bool is_empty(double lox, double loy, double hix, double hiy) {
  return !(hix >= lox) || !(hiy >= loy);
}

}  // namespace

void DrawnExtent::add_drawing(const BoxD& box, double a, double b, bool suppressed,
                              const BoxD& page_box, const std::optional<BoxD>& clip,
                              SpanFlags& flags) {
  double lox = text_detail::max_nan(box[0], page_box[0]);
  double loy = text_detail::max_nan(box[1], page_box[1]);
  double hix = text_detail::min_nan(box[2], page_box[2]);
  double hiy = text_detail::min_nan(box[3], page_box[3]);
  if (is_empty(lox, loy, hix, hiy)) {
    flags.drawing_outside_page = true;
    return;
  }
  if (clip) {
    lox = text_detail::max_nan(lox, (*clip)[0]);
    loy = text_detail::max_nan(loy, (*clip)[1]);
    hix = text_detail::min_nan(hix, (*clip)[2]);
    hiy = text_detail::min_nan(hiy, (*clip)[3]);
    if (is_empty(lox, loy, hix, hiy)) return;
  }
  if (suppressed) {
    flags.suppressed_drawing_seen = true;
    return;
  }
  if (!started) {
    const double length = std::hypot(a, b);
    if (length > 0 && length < INFINITY) {
      ux = a / length;
      uy = b / length;
    } else {
      ux = 1;
      uy = 0;
    }
    if (std::fabs(ux) >= std::fabs(uy)) {
      quadrant = ux >= 0 ? 0 : 2;
    } else {
      quadrant = uy > 0 ? 1 : 3;
    }
    along_min = across_min = INFINITY;
    along_max = across_max = -INFINITY;
    started = true;
  }
  const double corners[4][2] = {{lox, loy}, {hix, loy}, {hix, hiy}, {lox, hiy}};
  for (const auto& c : corners) {
    const double along = c[0] * ux + c[1] * uy;
    const double across = c[1] * ux - c[0] * uy;
    // fmin and fmax leave a range unchanged by a NaN value.
    along_min = text_detail::min_nan(along_min, along);
    along_max = text_detail::max_nan(along_max, along);
    across_min = text_detail::min_nan(across_min, across);
    across_max = text_detail::max_nan(across_max, across);
  }
}

}  // namespace pdfdrell::render
