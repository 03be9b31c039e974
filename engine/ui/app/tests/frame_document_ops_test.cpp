#include "engine/ui/app/frame_document_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

TEST(FrameDocumentOps, CameraCornersMapThroughRotationIntoTheCropBox) {
  render::PageInfo page;
  page.crop_box = {10, 20, 110, 220};  // 100 wide, 200 high
  page.width = 100;
  page.height = 200;
  struct Case {
    std::int16_t rotation;
    std::array<double, 2> corner, pdf;
  };
  const Case cases[] = {
      {0, {0, 0}, {10, 220}},       // top left of the view is the crop box's top left
      {0, {100, 200}, {110, 20}},
      {0, {25, 50}, {35, 170}},
      {90, {0, 0}, {10, 20}},       // unit (0, 1) of the unrotated page
      {180, {0, 0}, {110, 20}},
      {270, {0, 0}, {110, 220}},
  };
  for (const Case& c : cases) {
    render::PageInfo p = page;
    p.rotation = c.rotation;
    if (c.rotation % 180 == 90) std::swap(p.width, p.height);
    const auto pdf = camera_corner_to_pdf(c.corner, p);
    EXPECT_DOUBLE_EQ(pdf[0], c.pdf[0]) << c.rotation;
    EXPECT_DOUBLE_EQ(pdf[1], c.pdf[1]) << c.rotation;
  }
  page.width = 0;  // a page without a size does not divide by zero
  const auto pdf = camera_corner_to_pdf({0, 0}, page);
  EXPECT_TRUE(std::isfinite(pdf[0]) && std::isfinite(pdf[1]));
}

TEST(FrameDocumentOps, TheEnhancementsStepsMustBeOnTopOfTheHistory) {
  auto history = [](std::vector<std::string_view> labels) {
    std::deque<engine::UndoEntry> undo;
    for (std::string_view l : labels) undo.push_back(engine::UndoEntry{engine::OpLabel::plain(l), cos::Document::create()});
    return undo;
  };
  EXPECT_TRUE(camera_steps_on_top(history({"Rotate page", "Enhance camera image"}), 1));
  EXPECT_TRUE(camera_steps_on_top(history({"Enhance camera image", "Rotate page", "Rotate page"}), 3));
  EXPECT_FALSE(camera_steps_on_top(history({"Enhance camera image", "Delete page"}), 1));
  EXPECT_FALSE(camera_steps_on_top(history({"Enhance camera image", "Rotate page"}), 3));
  EXPECT_FALSE(camera_steps_on_top(history({}), 1));
  EXPECT_FALSE(camera_steps_on_top(history({"Enhance camera image"}), 0));
}

TEST(FrameDocumentOps, CopyingAndCuttingPages) {
  AppState app;
  app.copy_or_cut_pages(false);  // no tab: nothing
  EXPECT_FALSE(app.page_clipboard());
  const std::string pdf = testing::pdf_with_pages(3);
  ASSERT_TRUE(app.open_pdf_bytes_now("three.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                     std::nullopt, true));
  app.tabs_for_testing()[0].current_page = 1;
  app.copy_or_cut_pages(false);
  ASSERT_TRUE(app.page_clipboard());
  EXPECT_EQ(app.page_clipboard()->pages, std::vector<std::uint64_t>{1});
  EXPECT_EQ(app.page_clipboard()->source_name, "three.pdf");
  EXPECT_EQ(app.notice()->text, "Copied 1 page");

  app.tabs_for_testing()[0].page_selection = {0, 1, 2};
  app.copy_or_cut_pages(true);
  EXPECT_EQ(app.notice()->text, "A document needs at least one page: copy instead");
  EXPECT_EQ(app.page_clipboard()->pages, std::vector<std::uint64_t>{1});  // left as it was

  app.copy_or_cut_pages(false);
  EXPECT_EQ(app.notice()->text, "Copied 3 pages");
  EXPECT_EQ(app.page_clipboard()->pages, (std::vector<std::uint64_t>{0, 1, 2}));
}

}  // namespace
}  // namespace pdfdrell::ui::app
