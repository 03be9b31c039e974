#include "engine/ui/canvas/request_planning.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace pdfdrell::ui::canvas {
namespace {

struct FakeCache : PlanningCache {
  std::map<std::uint64_t, std::uint64_t> pages;
  std::set<std::uint64_t> errors, tiles, texts, slow;
  std::optional<std::uint64_t> page_image_key(std::uint64_t p) const override {
    const auto it = pages.find(p);
    return it == pages.end() ? std::nullopt : std::optional(it->second);
  }
  bool has_render_error(std::uint64_t p) const override { return errors.contains(p); }
  bool has_any_tile(std::uint64_t p) const override { return tiles.contains(p); }
  bool has_text_or_pending(std::uint64_t p) const override { return texts.contains(p); }
  bool is_slow(std::uint64_t p) const override { return slow.contains(p); }
  bool any_slow() const override { return !slow.empty(); }
};

std::vector<std::uint64_t> pages_of(const std::vector<WantedImage>& wishes) {
  std::vector<std::uint64_t> out;
  for (const WantedImage& w : wishes) out.push_back(w.page);
  return out;
}

TEST(FrameScale, SettleWindowOpensOnlyOnARealChange) {
  RenderScaleState state;
  FrameScale s = set_frame_render_scale(state, 1, 1, 10.0);
  EXPECT_TRUE(s.changed);
  EXPECT_FLOAT_EQ(s.scale, 1.3333334f);
  EXPECT_DOUBLE_EQ(state.zoom_settle_until, 10.35);
  s = set_frame_render_scale(state, 1.00000001f, 1, 11.0);
  EXPECT_FALSE(s.changed);
  EXPECT_DOUBLE_EQ(state.zoom_settle_until, 10.35);
  s = set_frame_render_scale(state, 1.5f, 2, 12.0);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(state.render_scale_key, page_render_key(4.0f));
}

struct Planning : ::testing::Test {
  FakeCache cache;
  std::vector<PageSize> sizes = std::vector<PageSize>(20, PageSize{600, 800});
  PlanInput input() {
    PlanInput in;
    in.pages = sizes;
    in.scale = 1.5f;
    in.key = page_render_key(1.5f);
    return in;
  }
};

TEST_F(Planning, PagedTwoUpWishesForTheNeighbouringSpreads) {
  PlanInput in = input();
  in.continuous = false;
  in.two_page = true;
  in.current_page = 3;
  const std::uint64_t spread[] = {3, 4};
  in.candidates = spread;
  in.visible_pages = spread;
  const std::vector<WantedImage> painted = {{3, in.key, 1.5f}, {4, in.key, 1.5f}};
  in.wishes = painted;
  EXPECT_EQ(pages_of(order_wishes(in, cache)), (std::vector<std::uint64_t>{3, 4, 2, 5, 1, 6}));
}

TEST_F(Planning, ContinuousPrefetchFollowsTheScrollDirection) {
  struct Case {
    bool two, cover;
    std::int8_t direction;
    std::vector<std::uint64_t> visible;
    std::vector<std::uint64_t> prefetched;
  };
  const Case cases[] = {
      {false, false, 1, {7, 8}, {9, 10}},
      {true, true, 1, {7, 8}, {9, 10, 11, 12}},
      {true, false, -1, {6, 7}, {5, 4, 3, 2}},
      {false, false, 0, {7, 8}, {}},
  };
  for (const Case& c : cases) {
    PlanInput in = input();
    in.two_page = c.two;
    in.cover_page = c.cover;
    in.scroll_direction = c.direction;
    in.visible_pages = c.visible;
    in.current_page = c.visible.front();
    std::vector<WantedImage> painted;
    for (auto p : c.visible) painted.push_back({p, in.key, 1.5f});
    in.wishes = painted;
    std::vector<WantedImage> wishes = order_wishes(in, cache);
    std::vector<std::uint64_t> extra;
    for (std::size_t i = c.visible.size(); i < wishes.size(); ++i) extra.push_back(wishes[i].page);
    std::vector<std::uint64_t> expected = c.prefetched;
    // Sorting puts them by distance from the current page.
    std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
      const auto d = [&](std::uint64_t p) { return p > in.current_page ? p - in.current_page : in.current_page - p; };
      return d(a) < d(b);
    });
    EXPECT_EQ(extra, expected);
  }
}

TEST_F(Planning, PrefetchSkipsFailedPagesAndTheEnd) {
  PlanInput in = input();
  sizes.resize(10);
  in.pages = sizes;
  in.scroll_direction = 1;
  const std::uint64_t visible[] = {8};
  in.visible_pages = visible;
  in.current_page = 8;
  cache.errors.insert(9);
  EXPECT_TRUE(order_wishes(in, cache).empty());
}

TEST_F(Planning, LargePageWishIsCappedUnlessASharperImageIsHeld) {
  TextureLimits limits{16384};
  const WantedImage w = whole_page_wish(4, {600, 800}, 8, page_render_key(8), limits, cache);
  EXPECT_EQ(w.key, 167772u);
  EXPECT_FLOAT_EQ(w.scale, 2.56f);
  cache.pages[4] = page_render_key(3.0);
  EXPECT_EQ(whole_page_wish(4, {600, 800}, 8, page_render_key(8), limits, cache).key, page_render_key(3.0));
  cache.pages[4] = kStaleKey;
  EXPECT_EQ(whole_page_wish(4, {600, 800}, 8, page_render_key(8), limits, cache).key, 167772u);
  EXPECT_EQ(whole_page_wish(4, {600, 800}, 1, page_render_key(1), limits, cache).key, page_render_key(1));
}

TEST_F(Planning, OrderPutsVisibleThenAheadThenNearThenWholeBeforeTile) {
  PlanInput in = input();
  in.current_page = 5;
  in.scroll_direction = 1;
  const std::uint64_t visible[] = {5, 6};
  in.visible_pages = visible;
  const std::vector<WantedImage> painted = {
      {4, in.key, 1.5f},                                 // behind, not visible
      {6, in.key, 1.5f, WantedKind::Tile, 0, 0, 64, 64}, // visible tile
      {6, in.key, 1.5f},                                 // visible whole page
      {5, in.key, 1.5f},                                 // visible, current
      {9, in.key, 1.5f},                                 // ahead, not visible
  };
  in.wishes = painted;
  const auto ordered = order_wishes(in, cache);
  ASSERT_GE(ordered.size(), 5u);
  EXPECT_EQ(ordered[0].page, 5u);
  EXPECT_EQ(ordered[1].page, 6u);
  EXPECT_EQ(ordered[1].kind, WantedKind::WholePage);
  EXPECT_EQ(ordered[2].kind, WantedKind::Tile);
  EXPECT_EQ(ordered.back().page, 4u);  // behind the direction comes last
}

TEST_F(Planning, RequestsCarryKeyTileAndOffScaleFlag) {
  PlanInput in = input();
  const std::uint64_t visible[] = {0};
  in.visible_pages = visible;
  const std::vector<WantedImage> wishes = {
      {0, in.key, 1.5f},
      {0, in.key, 1.5f, WantedKind::Tile, 1024, 0, 512, 700},
      {1, page_render_key(0.5), 0.5f},
  };
  const auto requests = build_render_requests(in, wishes, cache);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].render_options, in.key);
  EXPECT_EQ(requests[0].option_flag, 0);
  EXPECT_FALSE(requests[0].tile);
  EXPECT_EQ(requests[1].tile, (render::TileRect{1024, 0, 512, 700}));
  EXPECT_EQ(requests[1].option_flag, 0);
  EXPECT_EQ(requests[2].option_flag, 1);
  // The visible page lacks text.
  EXPECT_EQ(requests[3].kind, render::RenderKind::Text);
  EXPECT_EQ(requests[3].render_options, kTextKey);
  EXPECT_FLOAT_EQ(requests[3].scale, 1.0f);
}

TEST_F(Planning, TextRequestsFollowToolAndSearch) {
  PlanInput in = input();
  sizes.resize(4);
  in.pages = sizes;
  in.current_page = 2;
  const std::uint64_t visible[] = {2};
  in.visible_pages = visible;
  cache.texts.insert(0);
  const auto text_pages = [&] {
    std::vector<std::uint64_t> out;
    for (const auto& r : build_render_requests(in, {}, cache)) out.push_back(r.page);
    return out;
  };
  EXPECT_EQ(text_pages(), (std::vector<std::uint64_t>{2}));
  in.hand_tool = true;
  EXPECT_TRUE(text_pages().empty());
  in.search_active = true;
  EXPECT_EQ(text_pages(), (std::vector<std::uint64_t>{2, 3, 1}));
}

TEST_F(Planning, MotionFilterHoldsBackSlowPagesThatShowSomething) {
  PlanInput in = input();
  in.now = 1.0;
  in.zoom_settle_until = 1.2;
  in.hand_tool = true;
  cache.slow = {0, 1};
  cache.pages[0] = in.key;
  cache.tiles.insert(1);
  const std::vector<WantedImage> wishes = {
      {0, in.key, 1.5f},                                   // slow, shows its image: dropped
      {1, in.key, 1.5f, WantedKind::Tile, 0, 0, 10, 10},   // slow, has a tile: dropped
      {1, in.key, 1.5f},                                   // slow, nothing shown: kept
      {2, in.key, 1.5f},                                   // fast: kept
  };
  auto requests = build_render_requests(in, wishes, cache);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].page, 1u);
  EXPECT_EQ(requests[1].page, 2u);
  in.now = 1.3;  // the window closed
  EXPECT_EQ(build_render_requests(in, wishes, cache).size(), 4u);
}

TEST(TileThinning, FarAndUselessTilesGo) {
  const std::uint64_t key = page_render_key(2.0);
  const std::uint64_t old_key = page_render_key(1.0);
  const TileEntry far{13, key, 0, 0, 256, 256};
  const TileEntry near_old{12, old_key, 0, 0, 256, 256};
  const TileEntry near_current{12, key, 0, 0, 256, 256};
  const TileEntry tiles[] = {far, near_old, near_current};
  const std::uint64_t visible_13[] = {13};
  auto removed = tiles_to_remove(tiles, {}, visible_13, 10, 2.0f, key);
  EXPECT_EQ(removed, (std::vector<TileEntry>{far, near_old}));
  const std::uint64_t visible_12[] = {12};
  removed = tiles_to_remove(tiles, {}, visible_12, 10, 2.0f, key);
  EXPECT_EQ(removed, (std::vector<TileEntry>{far}));
}

TEST(TileThinning, OffScaleTilesStayWithinCountAndBytes) {
  const std::uint64_t key = page_render_key(2.0);
  std::vector<TileEntry> tiles;
  // 70 small tiles at a close scale and one big one at a far scale.
  for (std::uint32_t i = 0; i < 70; ++i) tiles.push_back({0, page_render_key(1.9), i * 64, 0, 64, 64});
  tiles.push_back({0, page_render_key(0.5), 0, 0, 8192, 8192});
  const std::uint64_t visible[] = {0};
  const auto removed = tiles_to_remove(tiles, {}, visible, 0, 2.0f, key);
  ASSERT_EQ(removed.size(), 7u);
  EXPECT_EQ(removed.back().key, page_render_key(0.5));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
