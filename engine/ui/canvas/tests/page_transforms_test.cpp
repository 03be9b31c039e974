#include "engine/ui/canvas/page_transforms.h"

#include <gtest/gtest.h>

namespace pdfdrell::ui::canvas {
namespace {

render::PageInfo page(std::array<float, 4> crop, std::int16_t rotation = 0) {
  render::PageInfo info;
  info.crop_box = crop;
  info.rotation = rotation;
  const float w = crop[2] - crop[0], h = crop[3] - crop[1];
  info.width = rotation % 180 == 0 ? w : h;
  info.height = rotation % 180 == 0 ? h : w;
  return info;
}

PagePlacement placement(std::uint16_t rotation) {
  return {{100, 50, 712, 842}, 612, 792, rotation};
}

TEST(PageTransforms, TurningFractions) {
  struct Case {
    std::uint32_t rotation;
    Fractions out;
  };
  const Case cases[] = {{0, {0.25f, 0.1f}}, {90, {0.9f, 0.25f}}, {180, {0.75f, 0.9f}},
                        {270, {0.1f, 0.75f}}, {450, {0.9f, 0.25f}}};
  for (const Case& c : cases) {
    const Fractions turned = turn_fractions({0.25f, 0.1f}, c.rotation);
    EXPECT_FLOAT_EQ(turned.x, c.out.x) << c.rotation;
    EXPECT_FLOAT_EQ(turned.y, c.out.y) << c.rotation;
    const Fractions back = unturn_fractions(turned, c.rotation);
    EXPECT_FLOAT_EQ(back.x, 0.25f) << c.rotation;
    EXPECT_FLOAT_EQ(back.y, 0.1f) << c.rotation;
  }
}

TEST(PageTransforms, MapsPdfRectanglesOntoPlacedPages) {
  const std::vector<render::PageInfo> pages = {page({0, 0, 612, 792}), page({0, 0, 612, 792}, 90),
                                               page({10, 10, 10.5f, 20})};
  // The top-left 100 x 100 of the page.
  EXPECT_EQ(map_page_rect(placement(0), pages, 0, 0, 692, 100, 792), (SurfaceRect{100, 50, 200, 150}));
  // Turned by the view: the page's top-left corner lands at the top-right.
  const SurfaceRect turned = map_page_rect(placement(90), pages, 0, 0, 792, 0, 792);
  EXPECT_FLOAT_EQ(turned.x0, 712);
  EXPECT_FLOAT_EQ(turned.y0, 50);
  // The page's own rotation turns the same way.
  EXPECT_EQ(map_page_rect(placement(0), pages, 1, 0, 792, 0, 792), turned);
  // Own rotation 90 plus view rotation 270 cancel out.
  const SurfaceRect cancelled = map_page_rect(placement(270), pages, 1, 0, 692, 100, 792);
  EXPECT_NEAR(cancelled.x0, 100, 1e-3);
  EXPECT_NEAR(cancelled.y0, 50, 1e-3);
  EXPECT_NEAR(cancelled.x1, 200, 1e-3);
  EXPECT_NEAR(cancelled.y1, 150, 1e-3);
  // Corners given the wrong way round still give min <= max.
  EXPECT_EQ(map_page_rect(placement(0), pages, 0, 100, 792, 0, 692), (SurfaceRect{100, 50, 200, 150}));
  // A crop box narrower than one unit counts as one unit wide.
  const SurfaceRect narrow = map_page_rect(placement(0), pages, 2, 10, 20, 11, 20);
  EXPECT_FLOAT_EQ(narrow.x1 - narrow.x0, 612);
  // Beyond the crop box maps beyond the placement.
  EXPECT_LT(map_page_rect(placement(0), pages, 0, -10, 0, 0, 0).x0, 100);
}

TEST(PageTransforms, TextureOverAQuarterUpsideDown) {
  const auto mesh = page_texture_mesh(9, placement(180), {0, 0, 0.5f, 0.5f});
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->vertices.size(), 4u);
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh->texture, 9u);
  // The part's top-left corner, texture (0, 0), lands at the placement's
  // bottom-right corner: the bottom-right quarter, upside down.
  EXPECT_EQ(mesh->vertices[0], (toolkit::TexturedVertex{712, 842, 0, 0, 0xffffffff}));
  EXPECT_EQ(mesh->vertices[2], (toolkit::TexturedVertex{406, 446, 1, 1, 0xffffffff}));
}

TEST(PageTransforms, TextureWithAHoleLeavesItOut) {
  const PagePlacement p{{0, 0, 100, 100}, 100, 100, 0};
  // A hole in the middle: four bands around it.
  auto mesh = page_texture_mesh(1, p, {0, 0, 1, 1}, FractionRect{0.25f, 0.25f, 0.75f, 0.75f},
                                TextureSpan::Page);
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->vertices.size(), 16u);
  float area = 0;
  for (std::size_t q = 0; q < 4; ++q) {
    const auto& a = mesh->vertices[q * 4];
    const auto& c = mesh->vertices[q * 4 + 2];
    area += (c.x - a.x) * (c.y - a.y);
    // The texture spans the page: its coordinates are the page fractions.
    EXPECT_FLOAT_EQ(a.u, a.x / 100);
    EXPECT_FLOAT_EQ(c.v, c.y / 100);
  }
  EXPECT_FLOAT_EQ(area, 100 * 100 - 50 * 50);
  // A hole at the edge: only the bands with room are drawn.
  mesh = page_texture_mesh(1, p, {0, 0, 1, 1}, FractionRect{0, 0, 0.5f, 1});
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->vertices.size(), 4u);
  EXPECT_FLOAT_EQ(mesh->vertices[0].x, 50);
  EXPECT_FLOAT_EQ(mesh->vertices[0].u, 0.5f);
  // A hole outside the part changes nothing; a hole covering it leaves nothing.
  mesh = page_texture_mesh(1, p, {0, 0, 0.5f, 0.5f}, FractionRect{0.6f, 0.6f, 1, 1});
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  EXPECT_FALSE(page_texture_mesh(1, p, {0.2f, 0.2f, 0.4f, 0.4f}, FractionRect{0, 0, 1, 1}));
  // The texture spanning only its part: coordinates run 0..1 over the part.
  mesh = page_texture_mesh(1, p, {0.5f, 0, 1, 0.5f}, FractionRect{0.5f, 0, 0.75f, 0.5f});
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->vertices.size(), 4u);
  EXPECT_FLOAT_EQ(mesh->vertices[0].u, 0.5f);
  EXPECT_FLOAT_EQ(mesh->vertices[1].u, 1.0f);
}

TEST(PageTransforms, PaintersHandMeshesOn) {
  toolkit::MeshRecorder recorder;
  paint_page_texture(recorder, 3, placement(0), {0, 0, 1, 1});
  paint_page_texture_part(recorder, 4, placement(90), {0, 0, 1, 1}, {0.5f, 0.5f, 1, 1});
  ASSERT_EQ(recorder.meshes.size(), 2u);
  EXPECT_EQ(recorder.meshes[1].texture, 4u);
  EXPECT_FLOAT_EQ(recorder.meshes[1].vertices[0].u, 0.5f);
  // (0, 0) of the page turned by 90 is the placement's top-right corner.
  EXPECT_FLOAT_EQ(recorder.meshes[1].vertices[0].x, 712);
  EXPECT_FLOAT_EQ(recorder.meshes[1].vertices[0].y, 50);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
