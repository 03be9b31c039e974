#include "engine/render/request.h"

#include <bit>

namespace pdfdrell::render {

bool operator==(const RenderRequest& a, const RenderRequest& b) noexcept {
  return a.page == b.page && a.render_options == b.render_options && a.tile == b.tile &&
         std::bit_cast<std::uint32_t>(a.scale) == std::bit_cast<std::uint32_t>(b.scale) &&
         a.kind == b.kind && a.option_flag == b.option_flag;
}

std::size_t RenderRequestHash::operator()(const RenderRequest& r) const noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  };
  mix(r.page);
  mix(r.render_options);
  mix(r.tile.has_value());
  if (r.tile) {
    mix(r.tile->x);
    mix(r.tile->y);
    mix(r.tile->width);
    mix(r.tile->height);
  }
  mix(std::bit_cast<std::uint32_t>(r.scale));
  mix(static_cast<std::uint8_t>(r.kind));
  mix(r.option_flag);
  return static_cast<std::size_t>(h);
}

}  // namespace pdfdrell::render
