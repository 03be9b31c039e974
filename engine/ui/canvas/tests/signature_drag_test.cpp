// The dragged signature's stamp: rendered once per scale from its own pool,
// limited in size, cut to the page, and painted where the drag puts it.
#include "engine/ui/canvas/signature_drag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/engine/engine.h"

#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/canvas/tests/fake_textures.h"

namespace pdfdrell::ui::canvas {
namespace {

render::PageInfo letter() {
  render::PageInfo info;
  info.crop_box = {0, 0, 612, 792};
  info.width = 612;
  info.height = 792;
  return info;
}

struct StampTest : ::testing::Test {
  testing::FakeWindow window;
  std::shared_ptr<const ByteVector> bytes;
  void SetUp() override {
    const std::string pdf = app::testing::pdf_with_pages(2);
    bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
  }
  // Renders inside poll, so each update sees its own result.
  SignatureDragStamp stamp(std::array<float, 4> rect) {
    return SignatureDragStamp(render::RenderPool(bytes, 1, render::RenderOptions{}, true), rect);
  }
};

TEST(StampKey, IsTheScaleInThousandthsSaturating) {
  EXPECT_EQ(stamp_key(20.5f), 20500u);
  EXPECT_EQ(stamp_key(0.0009f), 0u);
  EXPECT_EQ(stamp_key(1.0f), 1000u);
  EXPECT_EQ(stamp_key(-3.0f), 0u);
  EXPECT_EQ(stamp_key(std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(stamp_key(std::numeric_limits<float>::infinity()), std::numeric_limits<std::uint64_t>::max());
}

TEST_F(StampTest, LargeScaleIsCappedAtTheLongerSide) {
  // 100 × 50 points wanted at 30 pixels a point: 2048 / 100.
  SignatureDragStamp s = stamp({100, 100, 200, 150});
  EXPECT_EQ(s.update(window.context, 0, letter(), 30), kStampReady);
  EXPECT_EQ(s.submitted, stamp_key(2048.0f / 100.0f));
  ASSERT_TRUE(s.texture);
  EXPECT_EQ(s.texture->name(), "signature-drag-stamp");
  // The signature's pixels with one more on each side (give or take the
  // rounding of the scale).
  EXPECT_GE(s.texture->width(), 2050u);
  EXPECT_LE(s.texture->width(), 2051u);
  EXPECT_NEAR(s.area_min[0], 100 - 1 / 20.48f, 0.1f);
  EXPECT_NEAR(s.area_max[1], 792 - 100 + 2 / 20.48f, 0.1f);
  // The same scale again renders nothing more.
  const auto uploads = window.uploader->uploads;
  EXPECT_EQ(s.update(window.context, 0, letter(), 40), kStampReady);
  EXPECT_EQ(window.uploader->uploads, uploads);
}

TEST_F(StampTest, ZoomRendersAgainAndKeepsOneTexture) {
  SignatureDragStamp s = stamp({100, 100, 200, 150});
  ASSERT_EQ(s.update(window.context, 0, letter(), 2), kStampReady);
  const std::uint32_t small = s.texture->width();
  ASSERT_EQ(s.update(window.context, 0, letter(), 4), kStampReady);
  EXPECT_GT(s.texture->width(), small);
  EXPECT_EQ(s.texture_key, 4000u);
  EXPECT_EQ(window.uploader->live.size(), 1u);
}

TEST_F(StampTest, PartOutsideThePageIsCut) {
  SignatureDragStamp s = stamp({-50, 700, 50, 800});
  ASSERT_EQ(s.update(window.context, 0, letter(), 2), kStampReady);
  EXPECT_EQ(s.area_min[0], 0.0f);
  EXPECT_EQ(s.area_min[1], 0.0f);
  EXPECT_NEAR(s.area_max[0], 50.5f, 0.01f);
}

TEST_F(StampTest, FailedRenderAndUnusableScaleEndTheStamp) {
  SignatureDragStamp missing = stamp({100, 100, 200, 150});
  EXPECT_EQ(missing.update(window.context, 9, letter(), 2), kStampUnavailable);
  EXPECT_FALSE(missing.texture);

  SignatureDragStamp s = stamp({100, 100, 200, 150});
  EXPECT_EQ(s.update(window.context, 0, letter(), std::numeric_limits<float>::quiet_NaN()), kStampUnavailable);
  EXPECT_EQ(s.update(window.context, 0, letter(), 0), kStampUnavailable);
  SignatureDragStamp bad = stamp({100, std::numeric_limits<float>::infinity(), 200, 150});
  EXPECT_EQ(bad.update(window.context, 0, letter(), 2), kStampUnavailable);
  EXPECT_FALSE(bad.submitted);
}

TEST_F(StampTest, ASessionsStampRendersOnItsOwnWorker) {
  engine::Engine engine;
  const auto id = engine.open_bytes("two.pdf", std::nullopt, bytes, std::nullopt);
  ASSERT_TRUE(id);
  SignatureDragStamp s = start_signature_drag_stamp(*engine.find(*id), {100, 100, 200, 150});
  std::uint8_t answer = kStampRendering;
  // The worker answers in its own time; the stamp never waits for it.
  for (int i = 0; i < 2000 && answer == kStampRendering; ++i) {
    answer = s.update(window.context, 1, letter(), 1.5f);
    if (answer == kStampRendering) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(answer, kStampReady);
  EXPECT_EQ(s.texture_key, 1500u);
}

TEST_F(StampTest, PaintMovesTheSignatureToTheTarget) {
  SignatureDragStamp s = stamp({100, 100, 200, 150});
  toolkit::MeshRecorder meshes;
  const std::vector<render::PageInfo> pages{letter()};
  PagePlacement placement{{0, 0, 612, 792}, 612, 792, 0};
  s.paint(meshes, placement, pages, 0, {0, 0, 10, 10});
  EXPECT_TRUE(meshes.meshes.empty());  // nothing before the texture

  ASSERT_EQ(s.update(window.context, 0, letter(), 1), kStampReady);
  // The signature is at (100, 642)-(200, 692) on screen; drag it by (10, 20).
  s.paint(meshes, placement, pages, 0, {110, 662, 210, 712});
  ASSERT_EQ(meshes.meshes.size(), 1u);
  const auto& v = meshes.meshes[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0].x, 110 - 1, 0.01f);
  EXPECT_NEAR(v[0].y, 662 - 1, 0.01f);
  EXPECT_NEAR(v[2].x, 210 + 1, 0.01f);
  EXPECT_NEAR(v[2].y, 712 + 1, 0.01f);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[3].v, 1.0f);
  EXPECT_EQ(meshes.meshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));

  // A target twice the size doubles the stamp; a signature of no height draws nothing.
  meshes.meshes.clear();
  s.paint(meshes, placement, pages, 0, {0, 0, 200, 100});
  EXPECT_NEAR(meshes.meshes.at(0).vertices[2].x, 200 + 2, 0.01f);
  s.signature_rect = {100, 100, 200, 100};
  meshes.meshes.clear();
  s.paint(meshes, placement, pages, 0, {0, 0, 200, 100});
  EXPECT_TRUE(meshes.meshes.empty());
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
