#include "engine/ui/canvas/render_key.h"

#include <bit>
#include <cmath>
#include <limits>

namespace pdfdrell::ui::canvas {

std::uint64_t fixed_scale(float scale) noexcept {
  if (!std::isfinite(scale) || scale <= 0) return 0;
  // Keep clear of the kind bits: a scale this large is refused by the
  // renderer anyway.
  constexpr double kLimit = static_cast<double>((std::uint64_t{1} << 59) - 1);
  const double fixed = std::nearbyint(static_cast<double>(scale) * 65536.0);
  if (fixed >= kLimit) return static_cast<std::uint64_t>(kLimit);
  return static_cast<std::uint64_t>(fixed);
}

std::uint64_t thumbnail_render_key(float scale) noexcept {
  return kThumbnailKeyBit | std::bit_cast<std::uint32_t>(scale);
}

std::uint64_t print_render_key(float scale, bool gray) noexcept {
  return kPrintKeyBit | (gray ? kPrintGrayBit : 0) | fixed_scale(scale);
}

bool same_request(const render::RenderRequest& a, const render::RenderRequest& b) noexcept {
  return a.page == b.page && a.render_options == b.render_options && a.kind == b.kind &&
         a.option_flag == b.option_flag && a.scale == b.scale && a.tile == b.tile;
}

std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height) noexcept {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (width == 0 || height == 0) return 0;
  if (width > kMax / height) return kMax;
  const std::uint64_t pixels = width * height;
  return pixels > kMax / 4 ? kMax : pixels * 4;
}

}  // namespace pdfdrell::ui::canvas
