#include "engine/render/transitions.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::render {

PageTransition page_transition_from_style(std::string_view style, std::uint8_t dimension,
                                          std::uint8_t motion, bool direction_is_number,
                                          std::uint16_t direction, float scale) {
  using namespace transition;
  const std::uint16_t angle =
      direction_is_number && (direction == 0 || direction == 90 || direction == 180 ||
                              direction == 270 || direction == 315)
          ? direction
          : 0;
  if (style == "Split") return Split{dimension, motion};
  if (style == "Blinds") return Blinds{dimension};
  if (style == "Box") return Box{motion};
  if (style == "Wipe") return Wipe{angle};
  if (style == "Dissolve") return Dissolve{};
  if (style == "Glitter") return Glitter{angle};
  if (style == "Fly") {
    std::optional<std::uint16_t> fly_direction;
    if (direction_is_number &&
        (direction == 0 || direction == 90 || direction == 180 || direction == 270))
      fly_direction = direction;
    const float fly_scale = scale > 0 && scale < 1 ? scale : 1.0f;
    return Fly{fly_direction, fly_scale, motion};
  }
  if (style == "Push") return Push{angle};
  if (style == "Cover") return Cover{angle};
  if (style == "Uncover") return Uncover{angle};
  if (style == "Fade") return Fade{};
  return Replace{};
}

std::optional<TransitionLayer> fly_layer(float start_scale, bool direction_given,
                                         std::uint16_t direction, float progress,
                                         std::uint8_t motion) {
  const float s = (1 - start_scale) * progress + start_scale;
  float dx = 0, dy = 0;
  if (direction_given) {
    const float v = 1 - progress;
    switch (direction) {
      case 90: dy = -v; break;
      case 180: dx = -v; break;
      case 270: dy = v; break;
      default: dx = v; break;
    }
    if (motion == 0) {
      dx = -dx;
      dy = -dy;
    }
  }
  if (!(s > 0)) return std::nullopt;
  const float ux0 = dx + 0.5f - 0.5f * s, uy0 = dy + 0.5f - 0.5f * s;
  const float ux1 = dx + 0.5f + 0.5f * s, uy1 = dy + 0.5f + 0.5f * s;
  const UnitRect dest{std::max(ux0, 0.0f), std::max(uy0, 0.0f), std::min(ux1, 1.0f),
                      std::min(uy1, 1.0f)};
  if (!(dest[2] - dest[0] > 0) || !(dest[3] - dest[1] > 0)) return std::nullopt;
  TransitionLayer layer;
  layer.destination = dest;
  layer.source = {(dest[0] - ux0) / s, (dest[1] - uy0) / s, (dest[2] - ux0) / s,
                  (dest[3] - uy0) / s};
  layer.opacity = 1;
  return layer;
}

std::vector<TransitionLayer> copy_layers(std::span<const UnitRect> rectangles, std::size_t count) {
  std::vector<TransitionLayer> out;
  const std::size_t n = std::min(count, rectangles.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back({rectangles[i], rectangles[i], 1});
  return out;
}

}  // namespace pdfdrell::render
