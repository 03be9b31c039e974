#include "engine/ui/canvas/cache_pump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/render/pool.h"
#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/canvas/tests/pump_fixture.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;
using render::RenderRequest;
using testing::ColumnView;
using testing::FakeWindow;
using testing::InstantWorkers;

RenderRequest page_request(std::uint64_t page, float scale = 1.0f) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  r.render_options = page_render_key(scale);
  return r;
}

std::vector<render::PageInfo> letter_pages(std::size_t n) {
  return std::vector<render::PageInfo>(n);  // 612 x 792 points each
}

struct OneDocument {
  explicit OneDocument(std::size_t pages, bool inline_mode = false)
      : infos(letter_pages(pages)), workers(infos, inline_mode) {
    tabs.emplace_back();
    tabs[0].document_id = 1;
    tabs[0].page_count = pages;
    frame.tabs = tabs;
    frame.active_tab = 0;
    frame.take_time = std::chrono::hours(1);
    frame.documents.push_back({1, &workers, infos});
  }
  void pump() { pump_page_cache(frame, window.context); }
  DocTab& tab() { return tabs[0]; }

  FakeWindow window;
  std::vector<render::PageInfo> infos;
  InstantWorkers workers;
  std::vector<DocTab> tabs;
  PumpFrame frame;
};

TEST(CachePump, PageSizesInPixels) {
  EXPECT_EQ(page_pixel_size(612, 792, 1.0f), std::pair(std::uint64_t{612}, std::uint64_t{792}));
  // 612.004 rounds down through the 0.01 allowance, 612.5 up.
  EXPECT_EQ(page_pixel_size(612.004f, 612.5f, 1.0f).first, 612u);
  EXPECT_EQ(page_pixel_size(612.004f, 612.5f, 1.0f).second, 613u);
  EXPECT_EQ(page_pixel_size(0, std::nanf(""), 1.0f), std::pair(std::uint64_t{1}, std::uint64_t{1}));
  EXPECT_EQ(page_pixel_size(1e30f, 1, 1e30f).first, 1u);  // not finite as a float
}

TEST(CachePump, SubmitsOnlyWhenTheWantedListChanges) {
  OneDocument doc(10);
  doc.tab().image_cache.visible_pages = {0};
  doc.tab().image_cache.frame_render_requests = {page_request(0), page_request(1)};
  doc.pump();
  EXPECT_EQ(doc.workers.submissions, 1u);
  // Both answered and stored in the same frame.
  EXPECT_EQ(doc.tab().image_cache.pages.size(), 2u);
  // The same wants again: both are cached, so the wanted list is empty now.
  doc.tab().image_cache.visible_pages = {0};
  doc.tab().image_cache.frame_render_requests = {page_request(0), page_request(1)};
  doc.pump();
  EXPECT_EQ(doc.workers.submissions, 2u);
  EXPECT_TRUE(doc.workers.last_batch.empty());
  doc.tab().image_cache.visible_pages = {0};
  doc.tab().image_cache.frame_render_requests = {page_request(0), page_request(1)};
  doc.pump();
  EXPECT_EQ(doc.workers.submissions, 2u);
  // Pages past the end are never asked for.
  doc.tab().image_cache.frame_render_requests = {page_request(10)};
  doc.pump();
  EXPECT_TRUE(doc.workers.last_batch.empty());
}

TEST(CachePump, InlinePoolGivesOneResultPerFrame) {
  OneDocument doc(10, /*inline_mode=*/true);
  for (int frame = 0; frame < 3; ++frame) {
    doc.tab().image_cache.visible_pages = {0, 1, 2};
    doc.tab().image_cache.frame_render_requests = {page_request(0), page_request(1), page_request(2)};
    doc.pump();
    EXPECT_EQ(doc.workers.answered, static_cast<std::size_t>(frame + 1));
    EXPECT_EQ(doc.tab().image_cache.pages.size(), static_cast<std::size_t>(frame + 1));
  }
}

TEST(CachePump, TakesAtMostEightResultsOr16MiBPerFrame) {
  OneDocument doc(40);
  for (std::uint64_t p = 0; p < 20; ++p) {
    doc.tab().image_cache.visible_pages.insert(p);
    doc.tab().image_cache.frame_render_requests.push_back(page_request(p, 0.1f));
  }
  doc.pump();
  EXPECT_EQ(doc.workers.answered, 8u);
  // Letter pages at scale 3 are 1836 x 2376 x 4 = 17 MB: one is past 16 MiB.
  OneDocument big(40);
  for (std::uint64_t p = 0; p < 5; ++p) {
    big.tab().image_cache.visible_pages.insert(p);
    big.tab().image_cache.frame_render_requests.push_back(page_request(p, 3.0f));
  }
  big.pump();
  EXPECT_EQ(big.workers.answered, 1u);
}

TEST(CachePump, VisiblePagesComeBeforeThumbnailsAndTexts) {
  OneDocument doc(10);
  PageImageCache& cache = doc.tab().image_cache;
  cache.visible_pages = {0};
  cache.thumbnail_wants = {{3, true}, {1, false}, {2, true}};
  RenderRequest text;
  text.page = 4;
  text.render_options = kTextKey;
  text.kind = render::RenderKind::Text;
  cache.frame_render_requests = {page_request(0), text};
  doc.pump();
  ASSERT_EQ(doc.workers.last_batch.size(), 1u);
  EXPECT_EQ(doc.workers.last_batch[0].page, 0u);

  // Page 0 is cached now: thumbnails follow, on-screen ones first, then texts.
  cache.visible_pages = {0};
  cache.thumbnail_wants = {{3, true}, {1, false}, {2, true}};
  cache.frame_render_requests = {page_request(0), text};
  doc.pump();
  const auto& batch = doc.workers.last_batch;
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch[0].page, 2u);
  EXPECT_EQ(batch[1].page, 3u);
  EXPECT_EQ(batch[2].page, 1u);
  EXPECT_TRUE(is_thumbnail_key(batch[0].render_options));
  EXPECT_EQ(batch[0].option_flag, 1);
  EXPECT_EQ(batch[3].kind, render::RenderKind::Text);
  // Three wanted: an allowance of 24 MiB / 4 each, so at most
  // sqrt(6 MiB / 307200) * 0.98 = 4.48 times the 240 x 320 box.
  EXPECT_LE(batch[0].scale * 792, 320 * 4.49f);
}

TEST(CachePump, ThumbnailOfAFailedPageIsNeverAskedFor) {
  OneDocument doc(10);
  PageImageCache& cache = doc.tab().image_cache;
  cache.failed_pages[2] = "broken";
  cache.thumbnail_wants = {{2, true}, {3, true}};
  doc.pump();
  ASSERT_EQ(doc.workers.last_batch.size(), 1u);
  EXPECT_EQ(doc.workers.last_batch[0].page, 3u);
  // A single thumbnail may use the whole 24 MiB allowance.
  cache.thumbnail_wants = {{5, true}};
  OneDocument single(10);
  toolkit::WindowInfo dense;
  dense.width = 800;
  dense.height = 600;
  dense.pixels_per_point = 8.0f;
  single.window.context.set_window(dense);
  single.tab().image_cache.thumbnail_wants = {{5, true}};
  single.pump();
  ASSERT_EQ(single.workers.last_batch.size(), 1u);
  // Device scale 8 is clamped to 4 and stays under sqrt(24 MiB / 307200) * 0.98.
  EXPECT_FLOAT_EQ(single.workers.last_batch[0].scale, std::min(240.0f / 612, 320.0f / 792) * 4);
}

TEST(CachePump, SameDocumentInBothPanesIsSubmittedOnce) {
  FakeWindow window;
  auto infos = letter_pages(10);
  InstantWorkers workers(infos);
  std::vector<DocTab> tabs(2);
  for (auto& t : tabs) t.document_id = 4;
  tabs[1].pane = 1;
  PumpFrame frame;
  frame.take_time = std::chrono::hours(1);
  frame.tabs = tabs;
  frame.active_tab = 0;
  frame.second_pane_shown = true;
  frame.documents.push_back({4, &workers, infos});
  tabs[0].image_cache.visible_pages = {0};
  tabs[0].image_cache.frame_render_requests = {page_request(0), page_request(1)};
  tabs[1].image_cache.visible_pages = {1};
  tabs[1].image_cache.frame_render_requests = {page_request(1), page_request(2)};
  pump_page_cache(frame, window.context);
  EXPECT_EQ(workers.submissions, 1u);
  ASSERT_EQ(workers.last_batch.size(), 3u);
  EXPECT_TRUE(tabs[0].image_cache.pages.contains(1));
  EXPECT_TRUE(tabs[1].image_cache.pages.contains(1));
  EXPECT_TRUE(tabs[1].image_cache.pages.contains(2));
  EXPECT_FALSE(tabs[0].image_cache.pages.contains(2));
}

TEST(CachePump, HiddenDocumentsWithdrawTheirJobs) {
  FakeWindow window;
  auto infos = letter_pages(10);
  InstantWorkers first(infos), second(infos);
  std::vector<DocTab> tabs(2);
  tabs[0].document_id = 1;
  tabs[1].document_id = 2;
  tabs[1].activation_stamp = 5;
  PumpFrame frame;
  frame.take_time = std::chrono::hours(1);
  frame.tabs = tabs;
  frame.active_tab = 0;
  frame.documents = {{1, &first, infos}, {2, &second, infos}};
  tabs[0].image_cache.visible_pages = {0};
  tabs[0].image_cache.frame_render_requests = {page_request(0)};
  frame.documents[0].workers = nullptr;  // keep the request outstanding
  frame.documents[0].workers = &first;
  pump_page_cache(frame, window.context);
  EXPECT_EQ(window.uploader->live.size(), 1u);
  // Switch to the other document's tab: the first one's images go.
  tabs[0].image_cache.sent = {page_request(5)};  // a job still queued
  frame.active_tab = 1;
  pump_page_cache(frame, window.context);
  EXPECT_TRUE(tabs[0].image_cache.pages.empty());
  EXPECT_TRUE(tabs[0].image_cache.sent.empty());
  EXPECT_TRUE(first.last_batch.empty());
  EXPECT_EQ(first.submissions, 2u);
  EXPECT_TRUE(window.uploader->live.empty());
}

TEST(CachePump, VisibleTabsOfPanesFullScreenAndCompare) {
  std::vector<DocTab> tabs(4);
  tabs[0].document_id = 1;
  tabs[1].document_id = 2;
  tabs[1].activation_stamp = 3;
  tabs[2].document_id = 3;
  tabs[2].pane = 1;
  tabs[3].document_id = 2;
  tabs[3].pane = 1;
  tabs[3].activation_stamp = 9;
  PumpFrame frame;
  frame.take_time = std::chrono::hours(1);
  frame.tabs = tabs;
  frame.active_tab = 2;
  EXPECT_EQ(visible_tabs(frame), (std::vector<std::size_t>{1}));
  frame.second_pane_shown = true;
  EXPECT_EQ(visible_tabs(frame), (std::vector<std::size_t>{1, 2}));
  frame.full_screen = true;
  EXPECT_EQ(visible_tabs(frame), (std::vector<std::size_t>{2}));
  frame.full_screen = false;
  frame.active_tab = 0;
  frame.compare_documents = std::pair<std::uint64_t, std::uint64_t>{1, 2};
  EXPECT_EQ(visible_tabs(frame), (std::vector<std::size_t>{0, 1, 3}));
  frame.active_tab.reset();
  EXPECT_TRUE(visible_tabs(frame).empty());
}

// The whole of a 1,000-page document, scrolled through at several zoom
// levels, back and forth: the cache stays within its budgets by its own
// accounting, the textures it holds are exactly those alive on the GPU side,
// and pages that left the view are gone.
TEST(CachePump, ScrollingAndZoomingThroughAThousandPages) {
  const std::vector<render::PageInfo> infos = testing::page_list(testing::many_page_pdf(1000));
  ASSERT_EQ(infos.size(), 1000u);
  EXPECT_EQ(infos[6].rotation, 90);
  FakeWindow window;
  InstantWorkers workers(infos);
  std::vector<DocTab> tabs(1);
  DocTab& tab = tabs[0];
  tab.document_id = 1;
  tab.page_count = 1000;
  PumpFrame frame;
  frame.take_time = std::chrono::hours(1);
  frame.tabs = tabs;
  frame.active_tab = 0;
  frame.documents.push_back({1, &workers, infos});
  ColumnView view;
  view.pages = infos;

  std::uint64_t most_pages = 0, most_tiles = 0;
  std::size_t frames = 0;
  const auto run_frame = [&](float previous) {
    const std::vector<std::uint64_t> visible = view.draw(tab, previous);
    std::map<std::uint64_t, std::uint64_t> before;
    for (const auto& [page, image] : tab.image_cache.pages) before[page] = image.texture.bytes();
    std::set<std::uint64_t> demanded;
    for (const auto& r : tab.image_cache.frame_render_requests) {
      if (!r.tile) demanded.insert(r.page);
    }
    pump_page_cache(frame, window.context);
    ++frames;
    const PageImageCache& cache = tab.image_cache;
    const CacheCounters c = cache.counters();
    // The cache's own accounting matches the textures really alive.
    ASSERT_EQ(c.page_bytes + c.tile_bytes + c.thumbnail_bytes, window.uploader->live_bytes());
    ASSERT_EQ(window.uploader->bad_releases, 0u);
    std::uint64_t visible_bytes = 0, visible_tile_bytes = 0;
    for (const auto& [page, image] : cache.pages) {
      if (cache.visible_pages.contains(page)) visible_bytes += image.texture.bytes();
    }
    for (const auto& [key, texture] : cache.tiles) {
      if (cache.visible_pages.contains(key.page)) visible_tile_bytes += texture.bytes();
    }
    ASSERT_LE(c.page_bytes - visible_bytes, page_cache_budget(cache, 0, false, 0));
    ASSERT_LE(c.page_bytes, kMaxPageBudget);
    ASSERT_LE(c.tile_bytes - visible_tile_bytes, kHiddenTileBudget);
    // 24 kept, plus what arrived in this frame.
    ASSERT_LE(c.page_count, std::max<std::uint64_t>(kRetainedPages, visible.size()) + kResultsPerFrame);
    // Eviction order: of the pages cached before the frame and not wanted in
    // it, those kept are the nearest to the current page; a nearer page is
    // passed over only when it is larger than one kept (it no longer fit).
    const auto distance = [&](std::uint64_t p) {
      return p > tab.current_page ? p - tab.current_page : tab.current_page - p;
    };
    for (const auto& [kept, kept_bytes] : before) {
      if (demanded.contains(kept) || !cache.pages.contains(kept)) continue;
      for (const auto& [gone, gone_bytes] : before) {
        if (cache.pages.contains(gone) || demanded.contains(gone)) continue;
        if (distance(gone) < distance(kept)) {
          ASSERT_GT(gone_bytes, kept_bytes) << "kept " << kept << ", evicted nearer " << gone
                                            << ", current " << tab.current_page;
        }
      }
    }
    // Every visible page has its image once the frame's results are in.
    most_pages = std::max(most_pages, c.page_bytes);
    most_tiles = std::max(most_tiles, c.tile_bytes);
  };

  struct Pass {
    float zoom;
    float step;  // points scrolled per frame
  };
  const Pass passes[] = {{1.0f, 2500}, {0.25f, -1500}, {2.5f, 9000}, {6.0f, -90000}};
  for (const Pass& pass : passes) {
    view.zoom = pass.zoom;
    view.layout();
    for (int guard = 0; guard < 5000; ++guard) {
      const float previous = view.scroll;
      view.scroll += pass.step;
      run_frame(previous);
      if (HasFatalFailure()) return;
      const float end = std::max(0.0f, view.content_height - view.view_height);
      if ((pass.step > 0 && view.scroll >= end) || (pass.step < 0 && view.scroll <= 0)) break;
    }
    // Let the workers catch up where the pass stopped.
    for (int settle = 0; settle < 4; ++settle) {
      run_frame(view.scroll);
      if (HasFatalFailure()) return;
    }
    for (std::uint64_t page : tab.image_cache.visible_pages) {
      EXPECT_TRUE(tab.image_cache.pages.contains(page)) << "zoom " << pass.zoom << " page " << page;
    }
  }
  // The last pass ended at the top: the far end of the document is gone.
  EXPECT_LT(tab.current_page, 3u);
  for (const auto& [page, image] : tab.image_cache.pages) EXPECT_LT(page, 900u);
  EXPECT_GT(most_pages, kMinPageBudget / 2);  // the budget was really under pressure
  EXPECT_GT(most_tiles, 0u);
  EXPECT_GT(frames, 400u);
}

TEST(CachePump, RealPoolImagesBecomeTextures) {
  const std::string pdf = testing::many_page_pdf(3);
  const std::vector<render::PageInfo> infos = testing::page_list(pdf);
  render::RenderPool pool(testing::shared(pdf), 0, {}, /*inline_mode=*/true);
  PoolWorkers workers(pool);
  FakeWindow window;
  std::vector<DocTab> tabs(1);
  tabs[0].document_id = 3;
  PumpFrame frame;
  frame.take_time = std::chrono::hours(1);
  frame.tabs = tabs;
  frame.active_tab = 0;
  frame.documents.push_back({3, &workers, infos});
  for (int i = 0; i < 4; ++i) {
    tabs[0].image_cache.visible_pages = {0, 1};
    tabs[0].image_cache.frame_render_requests = {page_request(0, 0.5f), page_request(1, 0.5f)};
    pump_page_cache(frame, window.context);
  }
  const PageImageCache& cache = tabs[0].image_cache;
  ASSERT_TRUE(cache.pages.contains(0));
  ASSERT_TRUE(cache.pages.contains(1));
  EXPECT_EQ(cache.pages.at(0).texture.width(), 306u);
  EXPECT_EQ(cache.pages.at(0).texture.height(), 396u);
  // A blank page is white paper.
  EXPECT_EQ(window.uploader->live.at(cache.pages.at(0).texture.id()).first_pixel, 0xffffffffu);
  EXPECT_TRUE(cache.sent.empty() || cache.failed_pages.empty());
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
