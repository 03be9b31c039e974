#include "engine/ui/canvas/view_settings.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas/text_selection.h"
#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

DocTab painted_tab() {
  DocTab tab;
  tab.page_count = 10;
  tab.current_page = 3;
  tab.view_rect = {0, 0, 800, 600};
  tab.page_placements = {{3, {{100, 0, 500, 500}, 612, 792, 0}},
                         {4, {{100, 514, 500, 1014}, 612, 792, 0}}};
  return tab;
}

TEST(ViewSettings, PageLayoutChangesBringTheCurrentPageBack) {
  DocTab tab = painted_tab();
  tab.set_page_layout({2, true});  // keeps two-up, continuous unchanged
  EXPECT_FALSE(tab.pending_page_reveal);
  tab.set_page_layout({1, true});
  EXPECT_TRUE(tab.two_pages);
  EXPECT_EQ(tab.pending_page_reveal, (PageReveal{3, 0}));
  tab.pending_page_reveal.reset();
  tab.set_page_layout({2, false});
  EXPECT_TRUE(tab.two_pages);
  EXPECT_FALSE(tab.continuous);
  EXPECT_TRUE(tab.pending_page_reveal);
}

TEST(ViewSettings, PageGapsKeepTheViewCentre) {
  DocTab tab = painted_tab();
  tab.set_page_gaps(true);  // unchanged
  EXPECT_FALSE(tab.pending_page_point);
  tab.set_page_gaps(false);
  EXPECT_FALSE(tab.page_gaps);
  ASSERT_TRUE(tab.pending_page_point);
  EXPECT_EQ(*tab.pending_page_point, (PagePoint{3, 0.75f, 0.6f, 400, 300}));
  DocTab grid = painted_tab();
  grid.organize_view = true;
  grid.set_page_gaps(false);
  EXPECT_FALSE(grid.page_gaps);
  EXPECT_FALSE(grid.pending_page_point);
}

TEST(ViewSettings, MarqueeZoom) {
  DocTab tab = painted_tab();
  // Half the view's width and a quarter of its height: the smaller ratio, 2.
  tab.zoom_to_rect({200, 100, 600, 250});
  EXPECT_FLOAT_EQ(tab.zoom, 2);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  EXPECT_EQ(*tab.pending_page_point, (PagePoint{3, 0.75f, 0.35f, 400, 300}));
  // Centre between two pages: nothing.
  DocTab gap = painted_tab();
  gap.zoom_to_rect({200, 500, 300, 510});
  EXPECT_EQ(gap.zoom, 1);
  EXPECT_FALSE(gap.pending_page_point);
  // An empty rectangle zooms by the view size itself, at most to 64.
  DocTab dot = painted_tab();
  dot.zoom_to_rect({300, 300, 300, 300});
  EXPECT_EQ(dot.zoom, kMaxZoom);
}

TEST(ViewSettings, ScrollSpeedWords) {
  EXPECT_EQ(parse_scroll_speed("FAST"), 2);
  EXPECT_EQ(parse_scroll_speed("Normal"), 1);
  EXPECT_EQ(parse_scroll_speed("slow"), 0);
  EXPECT_FALSE(parse_scroll_speed("faster"));
  EXPECT_FALSE(parse_scroll_speed(""));
  EXPECT_EQ(scroll_speed_points(0), 50);
  EXPECT_EQ(scroll_speed_points(2), 200);
}

std::shared_ptr<render::PageText> two_lines() {
  auto t = std::make_shared<render::PageText>();
  const char* lines[] = {"ab", "cd"};
  for (std::uint32_t l = 0; l < 2; ++l) {
    float x = 10;
    for (const char* c = lines[l]; *c; ++c) {
      render::PageGlyph g;
      g.text = std::string(1, *c);
      g.bbox = {x, 10.0f + 20 * l, x + 5, 20.0f + 20 * l};
      t->glyphs.push_back(g);
      t->lines.push_back(l);
      t->space_before.push_back(0);
      x += 5;
    }
  }
  return t;
}

TEST(SelectionText, RangesInEitherOrderAndBlocks) {
  const auto text = two_lines();
  EXPECT_EQ(TextSelection::range(0, 1, 2).text(*text), "b\nc");
  EXPECT_EQ(TextSelection::range(0, 2, 1).text(*text), "b\nc");
  EXPECT_EQ(TextSelection::range(0, 2, 1).rects(*text).size(), 2u);
  EXPECT_EQ(TextSelection::range(0, 0, ~std::uint64_t{0}).text(*text), "ab\ncd");
  // The block takes glyphs whose centres it holds.
  EXPECT_EQ(TextSelection::column(0, {0, 0, 13, 40}).text(*text), "a c");
  EXPECT_EQ(TextSelection::column(0, {100, 100, 200, 200}).text(*text), "");
  EXPECT_TRUE(TextSelection::column(0, {100, 100, 200, 200}).rects(*text).empty());
}

TEST(SelectionText, FailuresInPageOrderAndPageTextures) {
  testing::FakeWindow window;
  DocTab tab;
  EXPECT_TRUE(failed_pages_sorted(tab).empty());
  tab.image_cache.failed_pages = {{7, "g"}, {2, "b"}, {4, "d"}};
  const auto failed = failed_pages_sorted(tab);
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(failed[0].first, 2u);
  EXPECT_EQ(*failed[2].second, "g");

  auto texture = window.context.load_texture("t", 1, 1, std::vector<std::uint32_t>{0});
  ASSERT_TRUE(texture);
  const toolkit::TextureId id = texture->id();
  tab.image_cache.pages[3] = CachedImage{std::move(*texture), kStaleKey};
  EXPECT_EQ(page_image_texture(tab, 3), id);
  tab.image_cache.thumbnails[5] = CachedImage{*window.context.load_texture("u", 1, 1, std::vector<std::uint32_t>{0}), 1};
  EXPECT_FALSE(page_image_texture(tab, 5));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
