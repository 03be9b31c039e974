#include "engine/ui/canvas/fit_visible.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas/tests/pump_fixture.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

constexpr std::uint32_t kWhite = 0xffffffff, kBlack = 0xff000000;

// A 100 x 100 pixmap with the given box in black.
std::vector<std::uint32_t> pixmap_with_box(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                           std::uint32_t y1, std::uint32_t ink = kBlack) {
  std::vector<std::uint32_t> px(100 * 100, kWhite);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) px[y * 100 + x] = ink;
  }
  return px;
}

DocTab painted_tab() {
  DocTab tab;
  tab.page_count = 1;
  tab.view_width = 1032;
  tab.page_placements = {{0, {{0, 0, 600, 776}, 612, 792, 0}}};
  return tab;
}

TEST(FitVisible, ContentBox) {
  const auto box = content_box(100, 100, pixmap_with_box(10, 20, 30, 40));
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
  // Near-white and nearly transparent pixels are paper.
  EXPECT_FALSE(content_box(100, 100, pixmap_with_box(10, 20, 30, 40, 0xfff0f0f0)));
  EXPECT_FALSE(content_box(100, 100, pixmap_with_box(10, 20, 30, 40, 0x10000000)));
  EXPECT_TRUE(content_box(100, 100, pixmap_with_box(10, 20, 30, 40, 0xffefffff)));
  EXPECT_FALSE(content_box(0, 100, {}));
  EXPECT_FALSE(content_box(100, 100, std::vector<std::uint32_t>(99)));
}

TEST(FitVisible, MiddleHalfZoomsToFillTheView) {
  DocTab tab = painted_tab();
  fit_to_content(tab, 100, 100, pixmap_with_box(25, 25, 75, 75));
  EXPECT_FLOAT_EQ(tab.zoom, 1000.0f / 300);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  EXPECT_EQ(*tab.pending_page_point, (PagePoint{0, 0.25f, 0.25f, 16, 28}));
  // Turned by the view: the page's top-left content corner moves.
  DocTab turned = painted_tab();
  turned.rotation = 90;
  fit_to_content(turned, 100, 100, pixmap_with_box(10, 20, 50, 40));
  // Left/right 0.1..0.5 become top/bottom; 1 - top/bottom 0.6..0.8 across.
  EXPECT_NEAR(turned.pending_page_point->fx, 0.6f, 1e-6);
  EXPECT_NEAR(turned.pending_page_point->fy, 0.1f, 1e-6);
  EXPECT_NEAR(turned.zoom, 1000.0f / (600 * 0.2f), 1e-3);
}

TEST(FitVisible, BlankOrUnpaintedPagesFitTheWidth) {
  DocTab blank = painted_tab();
  blank.zoom_mode = ZoomMode::Fixed;
  fit_to_content(blank, 100, 100, std::vector<std::uint32_t>(100 * 100, kWhite));
  EXPECT_EQ(blank.zoom_mode, ZoomMode::FitWidth);
  EXPECT_FALSE(blank.pending_page_point);
  DocTab unpainted = painted_tab();
  unpainted.page_placements.clear();
  fit_to_content(unpainted, 100, 100, pixmap_with_box(25, 25, 75, 75));
  EXPECT_EQ(unpainted.zoom_mode, ZoomMode::FitWidth);
}

TEST(FitVisible, DrawsTheCurrentPage) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  b.stream(4, "", "0 g 153 198 306 396 re f");
  b.trailer("/Root 1 0 R");
  const std::string pdf = b.build();
  const auto pages = testing::page_list(pdf);
  render::RenderSource source{testing::shared(pdf), {}};
  DocTab tab = painted_tab();
  ASSERT_TRUE(fit_visible(tab, &source, pages));
  EXPECT_NEAR(tab.zoom, 1000.0f / 300, 0.05f);
  ASSERT_TRUE(tab.pending_page_point);
  EXPECT_NEAR(tab.pending_page_point->fx, 0.25f, 0.01f);

  DocTab none = painted_tab();
  auto missing = fit_visible(none, nullptr, pages);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no document");
  EXPECT_EQ(none.zoom, 1);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
