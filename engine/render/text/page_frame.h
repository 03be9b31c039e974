// The displayed page that page text is measured in: the crop box within the
// media box, times the user unit, turned by the page's rotation, with its
// origin at the top-left and y growing downward.
#pragma once

#include <array>
#include <cstdint>

namespace pdfdrell::render {

// An affine map in the PDF's row-vector convention: a point (x, y) goes to
// (a x + c y + e, b x + d y + f). A product m1 * m2 applies m1 first.
struct TextMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const TextMatrix&, const TextMatrix&) = default;
};

inline TextMatrix operator*(const TextMatrix& m, const TextMatrix& n) {
  return {m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

struct PointD {
  double x = 0;
  double y = 0;
};
inline PointD apply(const TextMatrix& m, PointD p) {
  return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

struct TextPageFrame {
  float width = 612;   // displayed page, after rotation
  float height = 792;
  // PDF page space to the displayed page: the interpreter's initial transform.
  TextMatrix to_page;
  // The visible box on the displayed page (x0, y0, x1, y1).
  std::array<double, 4> page_box{0, 0, 612, 792};
};

// `media` and `crop` are x0, y0, x1, y1 in PDF units; `quarter_turns` counts
// clockwise turns (0 to 3). A box at most 2^-12 wide or high counts as 612 by
// 792 at the origin; each side is at least 1 after the user unit.
TextPageFrame text_page_frame(const std::array<double, 4>& media, const std::array<double, 4>& crop,
                              float user_unit, std::uint8_t quarter_turns);

}  // namespace pdfdrell::render
