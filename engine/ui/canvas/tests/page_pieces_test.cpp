#include "engine/ui/canvas/page_pieces.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdfdrell::ui::canvas {
namespace {

std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

TEST(TextureImage, TakesThePixelsOverWithoutCopying) {
  std::vector<std::uint32_t> pixels(6, 0xff00ff00u);
  const std::uint32_t* data = pixels.data();
  const TextureImage image = pixels_to_texture_image(3, 2, std::move(pixels));
  EXPECT_EQ(image.pixels.data(), data);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.source_width, 3.0f);
  EXPECT_EQ(image.source_height, 2.0f);
}

TEST(GrayscalePixels, LumaOfStraightColourKeepsAlpha) {
  struct Case {
    std::uint32_t in, out;
  };
  const Case cases[] = {
      {rgba(0, 0, 0, 0), rgba(0, 0, 0, 0)},              // transparent stays transparent
      {rgba(255, 0, 0, 255), rgba(76, 76, 76, 255)},     // 76.245
      {rgba(255, 255, 255, 255), rgba(255, 255, 255, 255)},
      {rgba(0, 0, 128, 128), rgba(15, 15, 15, 128)},     // 0.114 * 128 = 14.59
      {rgba(0, 128, 0, 128), rgba(75, 75, 75, 128)},     // 0.587 * 128 = 75.1
  };
  for (const Case& c : cases) {
    TextureImage image = pixels_to_texture_image(1, 1, {c.in});
    grayscale_pixels(image);
    EXPECT_EQ(image.pixels[0], c.out) << std::hex << c.in;
  }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DrawTexturePieces, PlacesClampsAndSkips) {
  const SurfaceRect target{100, 200, 300, 600};
  const TexturePiece whole{};
  TexturePiece faded{0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 0.5f};
  TexturePiece clamped{0, 0, 1, 1, 0, 0, 2, 1, 1.5f};        // right edge 2, opacity 1.5
  TexturePiece mirrored{0, 0, 1, 1, 1, 0, 0, 1, 1};          // left right of right
  TexturePiece invisible{0, 0, 1, 1, 0, 0, 1, 1, 0};
  TexturePiece nan_left{kNaN, 0, 1, 1, kNaN, 0, 1, 1, 1};
  const TexturePiece pieces[] = {whole, faded, clamped, mirrored, invisible, nan_left};
  toolkit::MeshRecorder recorder;
  draw_texture_pieces(recorder, 7, target, pieces);
  ASSERT_EQ(recorder.meshes.size(), 4u);
  for (const auto& m : recorder.meshes) {
    EXPECT_EQ(m.texture, 7u);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.indices.size(), 6u);
  }
  const auto& w = recorder.meshes[0].vertices;
  EXPECT_EQ(w[0], (toolkit::TexturedVertex{100, 200, 0, 0, 0xffffffffu}));
  EXPECT_EQ(w[2], (toolkit::TexturedVertex{300, 600, 1, 1, 0xffffffffu}));
  const auto& f = recorder.meshes[1].vertices;
  EXPECT_EQ(f[0], (toolkit::TexturedVertex{200, 400, 0, 0, 0x80808080u}));  // 127.5 rounds up
  EXPECT_EQ(f[2], (toolkit::TexturedVertex{300, 600, 0.5f, 0.5f, 0x80808080u}));
  const auto& c = recorder.meshes[2].vertices;
  EXPECT_EQ(c[2].x, 300.0f);
  EXPECT_EQ(c[2].color, 0xffffffffu);
  const auto& n = recorder.meshes[3].vertices;
  EXPECT_EQ(n[0].x, 100.0f);
  EXPECT_EQ(n[0].u, 0.0f);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
