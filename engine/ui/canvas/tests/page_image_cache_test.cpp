#include "engine/ui/canvas/page_image_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;
using render::RenderKind;
using render::RenderRequest;
using render::RenderResult;
using testing::FakeWindow;

RenderRequest page_request(std::uint64_t page, float scale = 1.0f) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  r.render_options = page_render_key(scale);
  return r;
}

RenderResult image_for(const RenderRequest& r, std::uint32_t w, std::uint32_t h,
                       std::uint32_t pixel = 0xff112233) {
  RenderResult result;
  result.request = r;
  result.width = w;
  result.height = h;
  result.pixels.assign(std::size_t{w} * h, pixel);
  return result;
}

// Submits the request and stores its answer, as the pump would.
std::uint64_t store(DocTab& tab, FakeWindow& window, const RenderRequest& r, std::uint32_t w,
                    std::uint32_t h) {
  tab.image_cache.sent.push_back(r);
  return PageImageCache::insert(tab, window.context, image_for(r, w, h));
}

TEST(PageImageCache, ResultsNoLongerWantedAreDropped) {
  FakeWindow window;
  DocTab tab;
  const RenderRequest asked = page_request(3);
  EXPECT_EQ(PageImageCache::insert(tab, window.context, image_for(asked, 10, 10)), 0u);
  EXPECT_TRUE(tab.image_cache.pages.empty());

  // Same page at another scale: a different request.
  tab.image_cache.sent.push_back(page_request(3, 2.0f));
  EXPECT_EQ(PageImageCache::insert(tab, window.context, image_for(asked, 10, 10)), 0u);
  // A NaN scale never matches, not even itself.
  RenderRequest nan = page_request(3, std::nanf(""));
  tab.image_cache.sent.push_back(nan);
  EXPECT_EQ(PageImageCache::insert(tab, window.context, image_for(nan, 10, 10)), 0u);
  EXPECT_EQ(window.uploader->uploads, 0u);
}

TEST(PageImageCache, StoresPagesThumbnailsTilesApart) {
  FakeWindow window;
  DocTab tab;
  tab.document_id = 7;
  EXPECT_EQ(store(tab, window, page_request(3), 20, 30), 20u * 30 * 4);

  RenderRequest thumb = page_request(3, 0.25f);
  thumb.render_options = thumbnail_render_key(0.25f);
  thumb.option_flag = 1;
  EXPECT_EQ(store(tab, window, thumb, 5, 6), 5u * 6 * 4);

  RenderRequest tile = page_request(3, 4.0f);
  tile.tile = render::TileRect{256, 512, 8, 8};
  EXPECT_EQ(store(tab, window, tile, 8, 8), 8u * 8 * 4);

  const PageImageCache& cache = tab.image_cache;
  ASSERT_EQ(cache.pages.size(), 1u);
  EXPECT_EQ(cache.pages.at(3).key, page_render_key(1.0f));
  EXPECT_EQ(cache.pages.at(3).texture.width(), 20u);
  EXPECT_EQ(cache.pages.at(3).texture.name(), "page-7-3");
  ASSERT_EQ(cache.thumbnails.size(), 1u);
  EXPECT_EQ(cache.thumbnails.at(3).texture.width(), 5u);
  EXPECT_EQ(cache.thumbnails.at(3).texture.name(), "thumb-7-3");
  const TileKey tk{3, page_render_key(4.0f), 256, 512};
  ASSERT_TRUE(cache.tiles.contains(tk));
  EXPECT_EQ(cache.tiles.at(tk).name(), "tile-7-3-256-512");

  const CacheCounters c = cache.counters();
  EXPECT_EQ(c.page_count, 1u);
  EXPECT_EQ(c.page_bytes, 2400u);
  EXPECT_EQ(c.thumbnail_bytes, 120u);
  EXPECT_EQ(c.tile_bytes, 256u);
  EXPECT_EQ(c.pending_requests, 3u);
  EXPECT_EQ(window.uploader->live_bytes(), 2400u + 120 + 256);

  // A newer image of the page replaces (and frees) the old texture.
  EXPECT_EQ(store(tab, window, page_request(3, 2.0f), 40, 60), 9600u);
  EXPECT_EQ(cache.pages.at(3).key, page_render_key(2.0f));
  EXPECT_EQ(window.uploader->live_bytes(), 9600u + 120 + 256);
  EXPECT_EQ(window.uploader->bad_releases, 0u);
}

TEST(PageImageCache, RefusesImagesThatCannotBeTextures) {
  FakeWindow window;
  window.uploader->max_side = 64;
  DocTab tab;
  EXPECT_EQ(store(tab, window, page_request(0), 0, 10), 0u);
  EXPECT_EQ(store(tab, window, page_request(1), 65, 10), 0u);
  // Pixels that do not match the size.
  RenderRequest r = page_request(2);
  tab.image_cache.sent.push_back(r);
  RenderResult short_result = image_for(r, 10, 10);
  short_result.pixels.pop_back();
  EXPECT_EQ(PageImageCache::insert(tab, window.context, std::move(short_result)), 0u);
  EXPECT_TRUE(tab.image_cache.pages.empty());
  EXPECT_EQ(window.uploader->uploads, 0u);
}

TEST(PageImageCache, FailuresTextsAndMarks) {
  FakeWindow window;
  DocTab tab;
  RenderRequest r = page_request(4);
  tab.image_cache.sent.push_back(r);
  RenderResult failed;
  failed.request = r;
  failed.error = "broken content";
  EXPECT_EQ(PageImageCache::insert(tab, window.context, std::move(failed)), 0u);
  EXPECT_EQ(tab.image_cache.failed_pages.at(4), "broken content");

  RenderRequest text;
  text.page = 3;
  text.render_options = kTextKey;
  text.kind = RenderKind::Text;
  tab.image_cache.sent.push_back(text);
  RenderResult no_text;
  no_text.request = text;
  EXPECT_EQ(PageImageCache::insert(tab, window.context, std::move(no_text)), 0u);
  EXPECT_TRUE(tab.image_cache.text_failed.contains(3));

  RenderResult with_text;
  with_text.request = text;
  with_text.text = std::make_shared<render::PageText>();
  EXPECT_EQ(PageImageCache::insert(tab, window.context, std::move(with_text)), 0u);
  EXPECT_TRUE(tab.image_cache.page_texts.contains(3));

  RenderRequest slow = page_request(5);
  tab.image_cache.sent.push_back(slow);
  RenderResult slow_result = image_for(slow, 2, 2);
  slow_result.elapsed_ms = 500;
  slow_result.warnings = {2};  // an unsupported feature was left out
  EXPECT_GT(PageImageCache::insert(tab, window.context, std::move(slow_result)), 0u);
  EXPECT_TRUE(tab.image_cache.slow_pages.contains(5));
  EXPECT_TRUE(tab.image_cache.cut_pages.contains(5));

  RenderRequest fallback_font = page_request(6);
  tab.image_cache.sent.push_back(fallback_font);
  RenderResult font_result = image_for(fallback_font, 2, 2);
  font_result.warnings = {0};
  PageImageCache::insert(tab, window.context, std::move(font_result));
  EXPECT_FALSE(tab.image_cache.cut_pages.contains(6));
  EXPECT_FALSE(tab.image_cache.slow_pages.contains(6));
}

// 2048 x 2048 pixels: 16 MiB, so eight of them reach the 128 MiB floor.
constexpr std::uint32_t kSide = 2048;
constexpr std::uint64_t kBig = std::uint64_t{kSide} * kSide * 4;

TEST(PageImageCache, EvictsBehindTheScrollFirstAndKeepsVisiblePages) {
  FakeWindow window;
  DocTab tab;
  tab.continuous = true;
  tab.scroll_direction = 1;
  tab.current_page = 10;
  PageImageCache& cache = tab.image_cache;
  cache.visible_pages = {10};
  // Pages 2 and 30 and six near ones: 8 x 16 MiB = the 128 MiB budget.
  for (std::uint64_t p : {2, 30, 9, 10, 11, 12, 13, 14}) store(tab, window, page_request(p), kSide, kSide);
  ASSERT_EQ(cache.pages.size(), 8u);
  EXPECT_EQ(page_cache_budget(cache, 0, false, 0), 8 * kBig);

  // One more: page 2 lies behind the forward scroll and goes first, although
  // page 30 is farther away.
  store(tab, window, page_request(15), kSide, kSide);
  EXPECT_FALSE(cache.pages.contains(2));
  EXPECT_TRUE(cache.pages.contains(30));
  // Being behind outranks distance: page 9 goes before page 30 too.
  store(tab, window, page_request(16), kSide, kSide);
  EXPECT_FALSE(cache.pages.contains(9));
  EXPECT_TRUE(cache.pages.contains(30));
  // Then the farthest.
  store(tab, window, page_request(18), kSide, kSide);
  EXPECT_FALSE(cache.pages.contains(30));

  // Pages the last wanted list asked for stay before pages nobody asked for.
  cache.requested_pages = {13, 14, 15, 16, 18};
  store(tab, window, page_request(17), kSide, kSide);
  EXPECT_FALSE(cache.pages.contains(12));
  EXPECT_TRUE(cache.pages.contains(11));
  EXPECT_TRUE(cache.pages.contains(18));
  EXPECT_EQ(cache.pages.size(), 8u);
  EXPECT_EQ(window.uploader->live_bytes(), cache.counters().page_bytes);
}

TEST(PageImageCache, VisiblePagesAreStoredOverBudgetAndNeverEvicted) {
  FakeWindow window;
  DocTab tab;
  PageImageCache& cache = tab.image_cache;
  for (std::uint64_t p = 0; p < 10; ++p) cache.visible_pages.insert(p);
  for (std::uint64_t p = 0; p < 10; ++p) {
    EXPECT_EQ(store(tab, window, page_request(p), kSide, kSide), kBig) << p;
  }
  EXPECT_EQ(cache.pages.size(), 10u);
  // A page off screen finds no room and nothing to evict.
  EXPECT_EQ(store(tab, window, page_request(20), kSide, kSide), 0u);
  EXPECT_EQ(cache.pages.size(), 10u);
}

TEST(PageImageCache, ThumbnailsKeepTheirOwnBudgetNearestFirst) {
  FakeWindow window;
  DocTab tab;
  tab.current_page = 50;
  const auto thumb = [](std::uint64_t page) {
    RenderRequest r = page_request(page, 0.5f);
    r.render_options = thumbnail_render_key(0.5f);
    r.option_flag = 1;
    return r;
  };
  // 1024 x 1024 x 4 = 4 MiB: six fill the 24 MiB.
  for (std::uint64_t p : {40, 48, 49, 51, 52, 90}) store(tab, window, thumb(p), 1024, 1024);
  EXPECT_EQ(tab.image_cache.thumbnails.size(), 6u);
  store(tab, window, thumb(50), 1024, 1024);
  EXPECT_FALSE(tab.image_cache.thumbnails.contains(90));
  EXPECT_EQ(tab.image_cache.thumbnails.size(), 6u);
  // Thumbnails never take part in the pages' visibility.
  EXPECT_TRUE(tab.image_cache.pages.empty());
}

TEST(PageImageCache, PageBudgetFollowsTheLargestVisibleImage) {
  PageImageCache cache;
  EXPECT_EQ(page_cache_budget(cache, 0, false, 0), kMinPageBudget);
  EXPECT_EQ(page_cache_budget(cache, 20 * kBig / 8, false, 0), 20 * kBig);
  EXPECT_EQ(page_cache_budget(cache, 100 * kBig, false, 0), kMaxPageBudget);
  EXPECT_EQ(page_cache_budget(cache, std::uint64_t{1} << 61, false, 0), kMaxPageBudget);
  EXPECT_EQ(page_cache_budget(cache, ~std::uint64_t{0}, false, 0), kMaxPageBudget);
}

TEST(PageImageCache, InvalidationKeepsOldImagesUntilFreshOnesArrive) {
  FakeWindow window;
  DocTab tab;
  store(tab, window, page_request(1), 4, 4);
  RenderRequest tile = page_request(1, 8.0f);
  tile.tile = render::TileRect{0, 0, 4, 4};
  store(tab, window, tile, 4, 4);
  tab.image_cache.page_texts[1] = std::make_shared<render::PageText>();
  tab.image_cache.failed_pages[2] = "x";

  tab.invalidate_caches();
  const PageImageCache& cache = tab.image_cache;
  ASSERT_TRUE(cache.pages.contains(1));
  EXPECT_EQ(cache.pages.at(1).key, kStaleKey);
  EXPECT_TRUE(cache.page_is_stale(1));
  EXPECT_TRUE(cache.tiles.empty());
  EXPECT_TRUE(cache.page_texts.empty());
  EXPECT_TRUE(cache.failed_pages.empty());
  EXPECT_TRUE(cache.sent.empty());

  store(tab, window, page_request(1), 4, 4);
  EXPECT_FALSE(cache.page_is_stale(1));
  EXPECT_EQ(cache.pages.at(1).key, page_render_key(1.0f));
  EXPECT_EQ(window.uploader->live.size(), 1u);
}

TEST(PageImageCache, MarkingOnePageStale) {
  FakeWindow window;
  DocTab tab;
  store(tab, window, page_request(1), 4, 4);
  RenderRequest tile = page_request(2, 8.0f);
  tile.tile = render::TileRect{0, 0, 4, 4};
  store(tab, window, tile, 4, 4);
  tab.mark_page_stale(2);
  EXPECT_FALSE(tab.image_cache.page_is_stale(1));
  EXPECT_TRUE(tab.image_cache.page_is_stale(2));
  store(tab, window, tile, 4, 4);
  EXPECT_FALSE(tab.image_cache.page_is_stale(2));
}

TEST(PageImageCache, GrayPrintPreviewsKeepAlpha) {
  FakeWindow window;
  DocTab tab;
  RenderRequest r = page_request(0);
  r.render_options = print_render_key(1.0f, true);
  tab.image_cache.sent.push_back(r);
  RenderResult result = image_for(r, 2, 1);
  result.pixels = {0xff0000ffu, 0x00000000u};  // opaque red, transparent
  EXPECT_EQ(PageImageCache::insert(tab, window.context, std::move(result)), 8u);
  ASSERT_TRUE(tab.image_cache.print_previews.contains(0));
  // 0.299 * 255 = 76.2
  EXPECT_EQ(window.uploader->live.begin()->second.first_pixel, 0xff4c4c4cu);

  std::vector<std::uint32_t> half = {0x80800000u};  // premultiplied blue at alpha 128
  gray_pixels(half);
  // Un-premultiplied blue is 255: 0.114 * 255 * 128/255 = 14.6
  EXPECT_EQ(half[0], 0x800f0f0fu);
}

TEST(PageImageCache, ReleasingAHiddenTabFreesEveryTexture) {
  FakeWindow window;
  DocTab tab;
  store(tab, window, page_request(1), 4, 4);
  RenderRequest grid = page_request(1);
  grid.render_options = kGridKey;
  store(tab, window, grid, 4, 4);
  tab.image_cache.page_texts[1] = std::make_shared<render::PageText>();
  tab.release_view_caches();
  EXPECT_TRUE(window.uploader->live.empty());
  EXPECT_TRUE(tab.image_cache.sent.empty());
  EXPECT_TRUE(tab.image_cache.page_texts.contains(1));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
