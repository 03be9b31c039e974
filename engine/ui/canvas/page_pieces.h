// Small operations on page images: finished renders turned into the
// toolkit's colour images (grey when the page is shown in grey), and a page
// texture drawn as a set of faded pieces, as page transitions show it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::canvas {

// An image ready for upload: premultiplied RGBA pixels, red in the lowest
// byte, rows from the top.
struct TextureImage {
  std::size_t width = 0, height = 0;
  float source_width = 0, source_height = 0;
  std::vector<std::uint32_t> pixels;
};

// Takes the pixel list over without copying it.
TextureImage pixels_to_texture_image(std::size_t width, std::size_t height,
                                     std::vector<std::uint32_t> pixels);

// Each pixel becomes the luma of its colour, alpha kept, in place.
void grayscale_pixels(TextureImage& image);
void grayscale_pixels(std::span<std::uint32_t> pixels);

// A part of a texture drawn into a part of a target rectangle with its own
// opacity. Every number is a fraction 0..1.
struct TexturePiece {
  float source_left = 0, source_top = 0, source_right = 1, source_bottom = 1;
  float target_left = 0, target_top = 0, target_right = 1, target_bottom = 1;
  float opacity = 1;
};

// One textured rectangle per visible piece, in list order (later on top).
// Numbers out of range are clamped (NaN counts as 0); a piece with no
// opacity or without a positive area is left out, and pieces never mirror.
void draw_texture_pieces(toolkit::MeshPainter& painter, toolkit::TextureId texture,
                         const SurfaceRect& target, std::span<const TexturePiece> pieces);

}  // namespace pdfdrell::ui::canvas
