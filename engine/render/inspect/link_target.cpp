#include "engine/render/inspect/link_target.h"

#include <cmath>

#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

std::vector<Quad> link_quads(const std::vector<std::optional<float>>& numbers, const Rect& rect) {
  std::vector<Quad> quads;
  const std::size_t count = numbers.size();
  if (count == 0 || count % 8 != 0 || count > kMaxLinkQuadNumbers) return quads;
  const double left = static_cast<double>(rect[0]) - 0.01, right = static_cast<double>(rect[2]) + 0.01;
  const double bottom = static_cast<double>(rect[1]) - 0.01, top = static_cast<double>(rect[3]) + 0.01;
  for (std::size_t i = 0; i < count; ++i) {
    if (!numbers[i] || !std::isfinite(*numbers[i])) return {};
    const double v = *numbers[i];
    const bool inside = i % 2 == 0 ? (v >= left && v <= right) : (v >= bottom && v <= top);
    if (!inside) return {};
  }
  quads.reserve(count / 8);
  for (std::size_t i = 0; i < count; i += 8) {
    Quad q;
    for (std::size_t k = 0; k < 8; ++k) q[k] = *numbers[i + k];
    quads.push_back(q);
  }
  return quads;
}

}  // namespace pdfdrell::render
