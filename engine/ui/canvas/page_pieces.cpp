#include "engine/ui/canvas/page_pieces.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {

TextureImage pixels_to_texture_image(std::size_t width, std::size_t height,
                                     std::vector<std::uint32_t> pixels) {
  TextureImage image;
  image.width = width;
  image.height = height;
  image.source_width = static_cast<float>(width);
  image.source_height = static_cast<float>(height);
  image.pixels = std::move(pixels);
  return image;
}

void grayscale_pixels(std::span<std::uint32_t> pixels) {
  for (std::uint32_t& px : pixels) {
    const float r = static_cast<float>(px & 0xff);
    const float g = static_cast<float>((px >> 8) & 0xff);
    const float b = static_cast<float>((px >> 16) & 0xff);
    const std::uint32_t a = px >> 24;
    float luma;
    if (a > 0 && a < 255) {
      // The luma of the straight colour, brought back to premultiplied form.
      const float alpha = static_cast<float>(a) / 255.0f;
      luma = (r / alpha * 0.299f + g / alpha * 0.587f + b / alpha * 0.114f) * alpha;
    } else {
      luma = r * 0.299f + g * 0.587f + b * 0.114f;
    }
    const auto v = static_cast<std::uint32_t>(std::clamp(std::round(luma), 0.0f, 255.0f));
    px = (a << 24) | (v << 16) | (v << 8) | v;
  }
}

void grayscale_pixels(TextureImage& image) { grayscale_pixels(std::span<std::uint32_t>(image.pixels)); }

namespace {

float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void draw_texture_pieces(toolkit::MeshPainter& painter, toolkit::TextureId texture,
                         const SurfaceRect& target, std::span<const TexturePiece> pieces) {
  for (const TexturePiece& raw : pieces) {
    const float opacity = unit(raw.opacity);
    if (opacity <= 0) continue;
    const float x0 = target.x0 + unit(raw.target_left) * (target.x1 - target.x0);
    const float x1 = target.x0 + unit(raw.target_right) * (target.x1 - target.x0);
    const float y0 = target.y0 + unit(raw.target_top) * (target.y1 - target.y0);
    const float y1 = target.y0 + unit(raw.target_bottom) * (target.y1 - target.y0);
    if (!(x1 > x0) || !(y1 > y0)) continue;
    const float u0 = unit(raw.source_left), v0 = unit(raw.source_top);
    const float u1 = unit(raw.source_right), v1 = unit(raw.source_bottom);
    // White tinted by the opacity fades the premultiplied texture as a whole.
    const auto alpha = static_cast<std::uint32_t>(std::min(255.0f, std::floor(opacity * 255.0f + 0.5f)));
    const std::uint32_t tint = (alpha << 24) | (alpha << 16) | (alpha << 8) | alpha;
    toolkit::TexturedMesh mesh;
    mesh.texture = texture;
    mesh.vertices = {{x0, y0, u0, v0, tint}, {x1, y0, u1, v0, tint},
                     {x1, y1, u1, v1, tint}, {x0, y1, u0, v1, tint}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    painter.add_mesh(std::move(mesh));
  }
}

}  // namespace pdfdrell::ui::canvas
