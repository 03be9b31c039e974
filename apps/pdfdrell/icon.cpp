#include "apps/pdfdrell/icon.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::startup {

int small_icon_side(float scale) {
  const float side = std::round(16.0f * scale);
  if (!(side >= 16.0f)) return 16;  // also NaN
  return static_cast<int>(std::min(side, 256.0f));
}

ui::toolkit::IconImage program_icon(int side) {
  side = std::clamp(side, 1, 1024);
  ui::toolkit::IconImage icon;
  icon.width = icon.height = side;
  icon.rgba.assign(static_cast<std::size_t>(side) * side * 4, 0);
  const float s = static_cast<float>(side);
  const float left = 0.18f * s, right = 0.82f * s, top = 0.08f * s, bottom = 0.92f * s;
  const float fold = 0.22f * s;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      if (px < left || px > right || py < top || py > bottom) continue;
      // The folded corner at the top right.
      const float cx = px - (right - fold), cy = (top + fold) - py;
      if (cx > 0 && cy > 0 && cx > cy) continue;
      std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      const bool band = py > 0.55f * s && py < 0.75f * s;
      p[0] = band ? 255 : 214;
      p[1] = band ? 255 : 40;
      p[2] = band ? 255 : 40;
      p[3] = 255;
    }
  }
  return icon;
}

}  // namespace pdfdrell::startup
