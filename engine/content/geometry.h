// The matrices and boxes that content work shares: following cm, Tm and form
// matrices, and mapping boxes and points between spaces.
#pragma once

#include <optional>
#include <span>

#include "engine/cos/object.h"

namespace pdfdrell::content {

// An affine matrix with its entries in the order of a cm operator's operands:
// a point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // Nothing when the matrix has no usable inverse: a determinant that is
  // zero, not finite, or negligible against the products it came from, or an
  // inverse with an entry that is not finite.
  std::optional<Matrix> invert() const;

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// A rectangle in PDF space given by two corners, in either order unless said
// otherwise.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// Exactly six Integer or Real operands, in order; nothing otherwise.
std::optional<Matrix> operands_to_matrix(std::span<const cos::Object> operands);

// The bounding box of the rectangle's four corners mapped through the matrix,
// lower-left corner first. NaN coordinates are left out of the minimum and
// maximum, which start from the largest and the lowest finite double: four
// NaN x values give x0 = the largest finite double and x1 = the lowest.
Rect transform_rect(const Matrix& matrix, const Rect& rect);

}  // namespace pdfdrell::content
