#include "engine/content/geometry.h"

#include <cmath>
#include <limits>

namespace pdfdrell::content {

std::optional<Matrix> Matrix::invert() const {
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  // Relative to the products: a tiny matrix still inverts, a nearly singular
  // one of any size does not.
  if (std::fabs(det) <= (std::fabs(a * d) + std::fabs(b * c)) * 1e-12) return std::nullopt;
  Matrix inverse;
  inverse.a = d / det;
  inverse.b = -b / det;
  inverse.c = -c / det;
  inverse.d = a / det;
  inverse.e = -(e * inverse.a + f * inverse.c);
  inverse.f = -(e * inverse.b + f * inverse.d);
  for (double v : {inverse.a, inverse.b, inverse.c, inverse.d, inverse.e, inverse.f})
    if (!std::isfinite(v)) return std::nullopt;
  return inverse;
}

std::optional<Matrix> operands_to_matrix(std::span<const cos::Object> operands) {
  if (operands.size() != 6) return std::nullopt;
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) {
    const auto number = operands[i].as_number();
    if (!number) return std::nullopt;
    v[i] = *number;
  }
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

Rect transform_rect(const Matrix& m, const Rect& r) {
  const double xs[4] = {r.x0, r.x1, r.x0, r.x1};
  const double ys[4] = {r.y0, r.y0, r.y1, r.y1};
  constexpr double kMax = std::numeric_limits<double>::max();
  Rect out{kMax, kMax, -kMax, -kMax};
  for (int i = 0; i < 4; ++i) {
    const double x = m.a * xs[i] + m.c * ys[i] + m.e;
    const double y = m.b * xs[i] + m.d * ys[i] + m.f;
    // Comparisons with NaN are false, so NaN never replaces a bound.
    if (x < out.x0) out.x0 = x;
    if (x > out.x1) out.x1 = x;
    if (y < out.y0) out.y0 = y;
    if (y > out.y1) out.y1 = y;
  }
  return out;
}

}  // namespace pdfdrell::content
