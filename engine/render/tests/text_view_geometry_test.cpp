#include "engine/render/text/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::render {
namespace {

PageViewFrame frame(std::uint16_t rotation) {
  const bool sideways = rotation == 90 || rotation == 270;
  return {{0, 0, 612, 792}, sideways ? 792.0f : 612.0f, sideways ? 612.0f : 792.0f, rotation};
}

TEST(ViewGeometry, Points) {
  struct Case {
    std::uint16_t rotation;
    float x, y;
    float pdf_x, pdf_y;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 792},     {0, 612, 792, 612, 0},  {90, 0, 0, 0, 0},
      {90, 792, 0, 0, 792},  {90, 0, 612, 612, 0},   {180, 0, 0, 612, 0},
      {270, 0, 0, 612, 792}, {0, -61.2f, 0, -61.2f, 792},  // off the page: extrapolated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.x << "," << c.y);
    const auto [x, y] = view_point_to_pdf(frame(c.rotation), c.x, c.y);
    ASSERT_TRUE(x && y);
    EXPECT_FLOAT_EQ(*x, c.pdf_x);
    EXPECT_FLOAT_EQ(*y, c.pdf_y);
  }
}

TEST(ViewGeometry, MissingCoordinates) {
  for (const std::uint16_t r : {0, 90, 180, 270}) {
    SCOPED_TRACE(r);
    const bool crossed = r == 90 || r == 270;
    for (const std::optional<float> missing : {std::optional<float>(), std::optional<float>(NAN),
                                               std::optional<float>(INFINITY)}) {
      const auto [x, y] = view_point_to_pdf(frame(r), 100.0f, missing);
      EXPECT_EQ(x.has_value(), !crossed);
      EXPECT_EQ(y.has_value(), crossed);
      const auto [x2, y2] = view_point_to_pdf(frame(r), missing, 100.0f);
      EXPECT_EQ(x2.has_value(), crossed);
      EXPECT_EQ(y2.has_value(), !crossed);
      // The present result is the one a full point gives.
      const auto [fx, fy] = view_point_to_pdf(frame(r), 100.0f, 0.0f);
      if (x) {
        EXPECT_EQ(*x, *fx);
      }
      if (y) {
        EXPECT_EQ(*y, *fy);
      }
    }
  }
}

TEST(ViewGeometry, Rectangles) {
  const auto q = view_rect_to_pdf(frame(0), {100, 100, 200, 150});
  EXPECT_EQ(q, (std::array<double, 8>{100, 692, 200, 692, 100, 642, 200, 642}));
  // The quadrilateral reads upright on a turned page: top-left first.
  const auto t = view_rect_to_pdf(frame(90), {0, 0, 792, 612});
  EXPECT_EQ(t, (std::array<double, 8>{0, 0, 0, 792, 612, 0, 612, 792}));
  // Results are the 32-bit mapping widened, not recomputed in 64 bits.
  const PageViewFrame odd{{0.1f, 0.2f, 300.3f, 400.7f}, 300.2f, 400.5f, 0};
  const auto w = view_rect_to_pdf(odd, {1.1f, 2.2f, 3.3f, 4.4f});
  const auto [px, py] = view_point_to_pdf(odd, 1.1f, 2.2f);
  EXPECT_EQ(w[0], static_cast<double>(*px));
  EXPECT_EQ(w[1], static_cast<double>(*py));
  // A zero view size divides as 0.001.
  const PageViewFrame empty{{0, 0, 10, 10}, 0, 0, 0};
  const auto [zx, zy] = view_point_to_pdf(empty, 0.001f, 0.0f);
  EXPECT_FLOAT_EQ(*zx, 10);
  EXPECT_FLOAT_EQ(*zy, 10);
}

TEST(ViewGeometry, FromPageInfo) {
  PageInfo info;
  info.crop_box = {0, 0, 612, 792};
  info.width = 792;
  info.height = 612;
  info.rotation = 270;
  const auto [x, y] = view_point_to_pdf(info, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(*x, 612);
  EXPECT_FLOAT_EQ(*y, 792);
}

}  // namespace
}  // namespace pdfdrell::render
