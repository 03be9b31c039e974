#include "engine/ui/canvas/crop.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/toolkit/headless.h"

namespace pdfdrell::ui::canvas {
namespace {

using engine::OpRect;

// Page space to screen: x doubled, y flipped about 500.
SurfaceRect to_screen(const void*, const OpRect& r) {
  return {float(r.x0 * 2), float(500 - r.y1), float(r.x1 * 2), float(500 - r.y0)};
}
OpRect to_page(const void*, const SurfaceRect& r) { return {r.x0 / 2.0, 500.0 - r.y1, r.x1 / 2.0, 500.0 - r.y0}; }
const CropMapping kMapping{to_screen, to_page, nullptr};

TEST(CropGeometry, FrameIsTheCropInsideTheImage) {
  CropImage image;
  image.bounds = {100, 100, 200, 300};
  auto g = crop_frame_geometry(image, {150, 50, 250, 250}, kMapping);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->image, (SurfaceRect{200, 200, 400, 400}));
  EXPECT_EQ(g->frame, (SurfaceRect{300, 250, 400, 400}));
  // Empty bounds fall back to the clip rectangle; no overlap: no frame.
  image.bounds = {0, 0, 0, 0};
  image.clip = OpRect{100, 100, 200, 300};
  EXPECT_TRUE(crop_frame_geometry(image, {150, 150, 160, 160}, kMapping));
  EXPECT_FALSE(crop_frame_geometry(image, {900, 900, 950, 950}, kMapping));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(crop_frame_geometry(image, {nan, 0, 10, 10}, kMapping));
}

TEST(CropGeometry, DragsStayInsideAndKeepAMinimumSize) {
  const SurfaceRect image{100, 100, 300, 200};
  const SurfaceRect start{150, 120, 250, 180};
  // Bottom-right past the top-left corner: at least 6 points, inside.
  SurfaceRect r = crop_drag_step(image, start, 3, {-400, -400});
  EXPECT_GE(r.width(), 6.0f - 1e-4f);
  EXPECT_GE(r.height(), 6.0f - 1e-4f);
  EXPECT_GE(r.x0, image.x0);
  EXPECT_GE(r.y0, image.y0);
  EXPECT_LE(r.x1, image.x1);
  // Top-left far out is held at the image's corner.
  EXPECT_EQ(crop_drag_step(image, start, 0, {-500, -500}), (SurfaceRect{100, 100, 250, 180}));
  // The right-middle handle moves only the right edge.
  EXPECT_EQ(crop_drag_step(image, start, 5, {20, 30}), (SurfaceRect{150, 120, 270, 180}));
  // Moving stops at the image's left edge without changing the size.
  EXPECT_EQ(crop_drag_step(image, start, kMoveFrame, {-80, 0}), (SurfaceRect{100, 120, 200, 180}));
  // An image smaller than 6 points keeps the frame at the image's size.
  const SurfaceRect small{0, 0, 4, 4};
  EXPECT_EQ(clamp_crop_to_image(small, {1, 1, 2, 2}), (SurfaceRect{0, 0, 4, 4}));
  EXPECT_EQ(handle_compass(4), 1);
  EXPECT_EQ(handle_compass(2), 6);
}

TEST(CropGeometry, HandlesPillsAndCommit) {
  const std::array<float, 2> centre{100, 100};
  EXPECT_EQ(handle_radius(0, centre, false, std::array<float, 2>{109.9f, 100}), 7.7f);
  EXPECT_EQ(handle_radius(0, centre, false, std::array<float, 2>{110, 100}), 6.5f);
  EXPECT_EQ(handle_radius(0, centre, true, std::nullopt), 8.5f);
  EXPECT_EQ(handle_radius(0, centre, false, std::nullopt), 6.5f);

  const SurfaceRect page{0, 0, 600, 800};
  const float widths[] = {30, 40, 70};
  // Room below: 6 points under the frame, ending at the frame's right.
  PillRow row = layout_crop_pills({100, 100, 400, 300}, page, false, widths);
  ASSERT_EQ(row.rects.size(), 2u);
  EXPECT_EQ(row.rects[0], (SurfaceRect{348, 306, 400, 328}));  // Done
  EXPECT_EQ(row.rects[1], (SurfaceRect{280, 306, 342, 328}));  // Cancel
  // Frame touching the page's bottom: 28 points above the frame.
  row = layout_crop_pills({100, 700, 400, 800}, page, true, widths);
  ASSERT_EQ(row.rects.size(), 3u);
  EXPECT_EQ(row.labels[2], "Remove Crop");
  EXPECT_EQ(row.rects[0].y0, 672);
  // A row too wide for the page ends 8 points inside its right edge.
  const float wide[] = {300, 300, 300};
  row = layout_crop_pills({10, 10, 50, 50}, page, true, wide);
  EXPECT_EQ(row.rects[0].x1, 592);

  CropImage plain;
  plain.bounds = {0, 0, 100, 100};
  EXPECT_FALSE(offers_remove_crop(plain, {0, 0, 100, 100}));
  EXPECT_TRUE(offers_remove_crop(plain, {0, 0, 100, 99.99}));
  EXPECT_EQ(commit_kind(plain, {0, 0, 100, 100}), CropCommit::Nothing);
  EXPECT_EQ(commit_kind(plain, {10, 0, 100, 100}), CropCommit::CropTo);
  CropImage cropped = plain;
  cropped.cropped = true;
  cropped.clip = OpRect{10, 10, 90, 90};
  EXPECT_TRUE(offers_remove_crop(cropped, {10, 10, 90, 90}));
  EXPECT_EQ(commit_kind(cropped, {0, 0, 100, 100}), CropCommit::RemoveCrop);
  EXPECT_EQ(commit_kind(cropped, {10, 10, 90, 90}), CropCommit::Nothing);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas

namespace pdfdrell::ui::canvas {
namespace {

// The overlay over a page at (0, 0)-(600, 500) under headless passes.
struct CropOverlay : ::testing::Test {
  toolkit::HeadlessPasses passes{800, 600};
  CropState state;
  CropImage image;
  const SurfaceRect page{0, 0, 600, 500};

  void SetUp() override {
    image.bounds = {100, 100, 200, 200};  // screen 200..400 x 300..400
    state.mode = CropMode::Idle;
    state.page = 1;
    state.image = 2;
    state.crop = image.bounds;
  }
  bool frame(CropPointer pointer) {
    passes.begin();
    bool shown = false;
    toolkit::show_area("crop-test", {0, 0, 800, 600}, [&] {
      shown = show_image_crop_overlay(kMapping, page, pointer, state, image, 7);
    });
    passes.end();
    return shown;
  }
  void press(std::array<float, 2> at) {
    passes.set_pointer(at);
    frame({at});
    passes.set_pointer(at, true);
    CropPointer p{at};
    p.pressed = true;
    frame(p);
    passes.set_pointer(at, false);
    CropPointer up{at};
    up.released = true;
    frame(up);
  }
};

TEST_F(CropOverlay, DragThenDoneLeavesACrop) {
  // Drag the bottom-right handle 50 points left.
  passes.set_pointer(std::array<float, 2>{400, 400});
  CropPointer start{std::array<float, 2>{400, 400}};
  start.drag_started = true;
  start.pressed = true;
  EXPECT_TRUE(frame(start));
  EXPECT_EQ(state.mode, CropMode::Dragging);
  EXPECT_EQ(state.cursor, CropCursor::ResizeNwSe);
  frame({std::array<float, 2>{350, 400}});
  CropPointer release{std::array<float, 2>{350, 400}};
  release.released = true;
  frame(release);
  EXPECT_EQ(state.mode, CropMode::Idle);
  EXPECT_NEAR(state.crop.x1, 175, 1e-4);
  ASSERT_GE(state.pills.size(), 3u);  // the frame differs: Remove Crop is offered
  const SurfaceRect done = state.pills[0];
  press({(done.x0 + done.x1) / 2, (done.y0 + done.y1) / 2});
  EXPECT_EQ(state.mode, CropMode::Ended);
  ASSERT_TRUE(state.commit);
  EXPECT_FALSE(state.commit->remove);
  EXPECT_EQ(state.commit->page, 1u);
  EXPECT_NEAR(state.commit->rect.x1, 175, 1e-4);
  EXPECT_FALSE(frame({}));  // cropping is over
}

TEST_F(CropOverlay, UntouchedFrameOffersNoRemoveAndDoneStoresNothing) {
  frame({});
  EXPECT_EQ(state.pills.size(), 2u);
  const SurfaceRect done = state.pills[0];
  press({(done.x0 + done.x1) / 2, (done.y0 + done.y1) / 2});
  EXPECT_EQ(state.mode, CropMode::Ended);
  EXPECT_FALSE(state.commit);
}

TEST_F(CropOverlay, RemoveCropThenDoneRemovesTheCrop) {
  image.cropped = true;
  image.clip = engine::OpRect{120, 120, 180, 180};
  state.crop = *image.clip;
  frame({});
  ASSERT_EQ(state.pills.size(), 3u);
  const SurfaceRect reset = state.pills[2];
  press({(reset.x0 + reset.x1) / 2, (reset.y0 + reset.y1) / 2});
  EXPECT_EQ(state.crop, image.bounds);
  EXPECT_EQ(state.mode, CropMode::Idle);
  const SurfaceRect done = state.pills[0];
  press({(done.x0 + done.x1) / 2, (done.y0 + done.y1) / 2});
  ASSERT_TRUE(state.commit);
  EXPECT_TRUE(state.commit->remove);
}

TEST_F(CropOverlay, APressElsewhereCommitsAndClearsTheSelection) {
  state.crop = {120, 120, 180, 180};
  press({50, 50});
  EXPECT_EQ(state.mode, CropMode::None);
  EXPECT_TRUE(state.selection_cleared);
  ASSERT_TRUE(state.commit);
  EXPECT_EQ(state.commit->rect, (engine::OpRect{120, 120, 180, 180}));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
