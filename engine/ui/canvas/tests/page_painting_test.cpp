#include "engine/ui/canvas/page_painting.h"

#include <algorithm>
#include <memory>

#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

TEST(WholePageScale, LargePagesAreCapped) {
  const TextureLimits limits{16384};
  const WholePageScale big = whole_page_scale({600, 800}, 8, page_render_key(8), limits);
  EXPECT_TRUE(big.capped);
  EXPECT_FLOAT_EQ(big.scale, 2.56f);
  EXPECT_EQ(big.key, 167772u);
  const WholePageScale small = whole_page_scale({600, 800}, 2, page_render_key(2), limits);
  EXPECT_FALSE(small.capped);
  EXPECT_EQ(small.key, page_render_key(2));
  // A GPU with small textures caps earlier and lower.
  const WholePageScale weak = whole_page_scale({600, 800}, 2, page_render_key(2), TextureLimits{1024});
  EXPECT_TRUE(weak.capped);
  EXPECT_FLOAT_EQ(weak.scale, 1024.0f / 800);
}

TEST(Tiles, SideFollowsScaleAndPageSize) {
  const auto pixels = page_pixels({600, 800}, 8);
  EXPECT_EQ(pixels, (std::array<std::uint32_t, 2>{4800, 6400}));
  EXPECT_EQ(tile_side(8, pixels, 16384), 1600u);
  EXPECT_EQ(tile_side(std::nanf(""), pixels, 16384), 1024u);
  EXPECT_EQ(tile_side(8, pixels, 1000), 1000u);
  EXPECT_EQ(tile_side(8, pixels, 10), 64u);
}

TEST(Tiles, VisiblePartIsCoveredNearestTheMiddleFirst) {
  const std::array<std::uint32_t, 2> pixels{4800, 6400};
  // The middle of the page is in view.
  const auto tiles = visible_tiles(pixels, 1600, FractionRect{0.3f, 0.4f, 0.7f, 0.6f});
  ASSERT_EQ(tiles.size(), 6u);  // columns 0..2, rows 1..2
  EXPECT_EQ(tiles.front(), (TilePlan{1600, 1600, 1600, 1600}));
  for (const TilePlan& t : tiles) {
    EXPECT_LE(t.x + t.width, 4800u);
    EXPECT_LE(t.y + t.height, 6400u);
  }
  // The last column of a page that does not divide evenly is narrower.
  const auto edge = visible_tiles({5000, 100}, 1600, FractionRect{0.99f, 0, 1, 1});
  ASSERT_EQ(edge.size(), 1u);
  EXPECT_EQ(edge[0], (TilePlan{4800, 0, 200, 100}));
  // Nothing of the page in view still names the first tile.
  EXPECT_EQ(visible_tiles({5000, 100}, 1600, FractionRect{0, 0, 0, 0}).size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas

// Painting needs a pass of the toolkit; these run headless.
namespace pdfdrell::ui::canvas {
namespace {

struct Painting : ::testing::Test {
  toolkit::HeadlessPasses passes{1000, 800};
  toolkit::MeshRecorder meshes;
  panes::DocTab tab;
  std::vector<LayoutRect> layout;
  std::vector<PageSize> sizes;

  PagePaintContext context(toolkit::Painter& painter) {
    PagePaintContext c;
    c.painter = &painter;
    c.meshes = &meshes;
    c.layout = layout;
    c.sizes = sizes;
    c.visible = {0, 0, 1000, 800};
    c.render_scale = 1;
    c.scale_key = page_render_key(1);
    c.most_visible_page = tab.current_page;
    return c;
  }
  void SetUp() override { passes.begin(); }
  void TearDown() override { passes.end(); }
};

TEST_F(Painting, PagesWithin400PointsAreWantedButNotVisible) {
  layout = {{100, 0, 700, 780}, {100, 1200, 700, 1500}, {100, 1201, 700, 1500}};
  sizes = {{600, 780}, {600, 300}, {600, 299}};
  toolkit::Painter painter;
  PagePaintContext c = context(painter);
  for (std::uint64_t p = 0; p < 3; ++p) paint_pages(tab, c, p);
  EXPECT_EQ(c.visible_pages, (std::vector<std::uint64_t>{0}));
  ASSERT_EQ(c.wanted_images.size(), 2u);  // page 1 exactly 400 below; page 2 is 401
  EXPECT_EQ(c.wanted_images[1].page, 1u);
  ASSERT_EQ(tab.page_placements.size(), 1u);
  EXPECT_FLOAT_EQ(tab.page_placements[0].placement.view_width, 600);
  // No image held: the placeholder starts its clock.
  EXPECT_TRUE(tab.image_cache.first_seen.contains(0));
}

TEST_F(Painting, MostVisiblePageNeedsHalfAPointMore) {
  layout = {{0, 0, 100, 400}, {0, 400, 100, 800}, {0, 799, 100, 1200}};
  sizes = {{100, 400}, {100, 400}, {100, 401}};
  tab.current_page = 2;
  toolkit::Painter painter;
  PagePaintContext c = context(painter);
  for (std::uint64_t p = 0; p < 3; ++p) paint_pages(tab, c, p);
  EXPECT_EQ(c.most_visible_page, 0u);  // pages 0 and 1 tie; the first stays
  EXPECT_FLOAT_EQ(c.current_visible_height, 1);
  EXPECT_FLOAT_EQ(c.current_page_height, 401);
}

TEST_F(Painting, RenderErrorShowsTheNoticeAndWantsNothing) {
  layout = {{0, 0, 600, 800}};
  sizes = {{600, 800}};
  tab.image_cache.failed_pages[0] = "the page is broken";
  toolkit::Painter painter;
  PagePaintContext c = context(painter);
  paint_pages(tab, c, 0);
  EXPECT_TRUE(c.wanted_images.empty());
  EXPECT_EQ(c.visible_pages.size(), 1u);
  EXPECT_TRUE(meshes.meshes.empty());
}

TEST_F(Painting, LargePageIsCappedAndTiled) {
  layout = {{0, 0, 600 * 6, 800 * 6}};
  sizes = {{600, 800}};
  toolkit::Painter painter;
  PagePaintContext c = context(painter);
  c.render_scale = 8;
  c.scale_key = page_render_key(8);
  c.limits = TextureLimits{16384};
  paint_pages(tab, c, 0);
  ASSERT_FALSE(c.wanted_images.empty());
  EXPECT_EQ(c.wanted_images[0].kind, WantedKind::WholePage);
  EXPECT_FLOAT_EQ(c.wanted_images[0].scale, 2.56f);
  std::size_t tiles = 0;
  for (const WantedImage& w : c.wanted_images) {
    if (w.kind != WantedKind::Tile) continue;
    ++tiles;
    EXPECT_EQ(w.key, page_render_key(8));
    EXPECT_LE(w.width, 1600u);
  }
  EXPECT_GT(tiles, 0u);
}

class FakeUploader final : public toolkit::TextureUploader {
 public:
  std::optional<toolkit::TextureId> upload(std::string_view, std::uint32_t, std::uint32_t,
                                           std::span<const std::uint32_t>) override {
    return ++next_;
  }
  void release(toolkit::TextureId) override {}
  std::uint32_t max_texture_side() const override { return 16384; }

 private:
  toolkit::TextureId next_ = 0;
};

TEST_F(Painting, ExactScaleImageIsDrawnPixelForPixel) {
  layout = {{10, 20, 10 + 792, 20 + 612}};
  sizes = {{612, 792}};
  tab.rotation = 90;
  auto uploader = std::make_shared<FakeUploader>();
  tab.image_cache.pages[0] =
      CachedImage{toolkit::Texture(uploader, 7, 612, 792, "page"), page_render_key(1)};
  toolkit::Painter painter;
  PagePaintContext c = context(painter);
  paint_pages(tab, c, 0);
  ASSERT_EQ(meshes.meshes.size(), 1u);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const auto& v : meshes.meshes[0].vertices) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  // Turned a quarter: the image's pixel height is its width on screen.
  EXPECT_FLOAT_EQ(x1 - x0, 792);
  EXPECT_FLOAT_EQ(y1 - y0, 612);
  EXPECT_FLOAT_EQ(x0, 10);
  EXPECT_FLOAT_EQ(y0, 20);
  EXPECT_FALSE(tab.image_cache.first_seen.contains(0));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
