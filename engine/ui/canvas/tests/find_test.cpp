#include "engine/ui/canvas/find.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

// One line of text at the given top, one 5-point glyph per character.
std::shared_ptr<const render::PageText> text_of(std::string_view line, float top = 100) {
  auto t = std::make_shared<render::PageText>();
  float x = 10;
  bool space = false;
  for (char c : line) {
    if (c == ' ') {
      space = true;
      x += 5;
      continue;
    }
    render::PageGlyph g;
    g.text = std::string(1, c);
    g.bbox = {x, top, x + 5, top + 10};
    g.quad = {render::TextPoint{x, top + 10}, {x + 5, top + 10}, {x + 5, top}, {x, top}};
    t->glyphs.push_back(g);
    t->lines.push_back(0);
    t->space_before.push_back(space ? 1 : 0);
    space = false;
    x += 5;
  }
  return t;
}

std::vector<render::PageInfo> letter_pages(std::size_t n) { return std::vector<render::PageInfo>(n); }

DocTab tab_with_find(std::string query, std::uint64_t pages = 20) {
  DocTab tab;
  tab.page_count = pages;
  tab.open_find_bar();
  tab.find->query = std::move(query);
  return tab;
}

// A text result arriving through the cache, as the pump hands it over.
void arrive(DocTab& tab, std::uint64_t page, std::shared_ptr<const render::PageText> text,
            const std::vector<render::PageInfo>& pages) {
  testing::FakeWindow window;
  render::RenderRequest r;
  r.page = page;
  r.render_options = kTextKey;
  r.kind = render::RenderKind::Text;
  tab.image_cache.sent = {r};
  render::RenderResult result;
  result.request = r;
  result.text = std::move(text);
  PageImageCache::insert(tab, window.context, std::move(result), pages);
}

std::vector<std::uint64_t> match_pages(const DocTab& tab) {
  std::vector<std::uint64_t> pages;
  for (const auto& m : tab.find->matches) pages.push_back(m.page);
  return pages;
}

TEST(Find, SearchStartsFromTheCurrentPageAndWraps) {
  const auto pages = letter_pages(20);
  DocTab tab = tab_with_find("cat");
  tab.image_cache.page_texts[3] = text_of("a cat");
  tab.image_cache.page_texts[12] = text_of("cat and cat");
  tab.current_page = 10;
  tab.restart_find(pages);
  EXPECT_EQ(match_pages(tab), (std::vector<std::uint64_t>{3, 12, 12}));
  EXPECT_EQ(tab.find->current, 1u);
  EXPECT_EQ(tab.current_page, 12u);
  EXPECT_TRUE(tab.back_history.empty());
  // Centred on the match and kept there when zooming.
  ASSERT_TRUE(tab.focus_point);
  EXPECT_EQ(tab.focus_point->page, 12u);
  ASSERT_TRUE(tab.pending_point_scroll);
  EXPECT_FALSE(tab.pending_page_reveal);

  tab.step_find_match(true, pages);
  EXPECT_EQ(tab.find->current, 2u);
  tab.step_find_match(true, pages);
  EXPECT_EQ(tab.find->current, 0u);
  EXPECT_EQ(tab.current_page, 3u);
  tab.step_find_match(false, pages);
  EXPECT_EQ(tab.find->current, 2u);
  // Stepping goes through the page jump: history is recorded.
  EXPECT_FALSE(tab.back_history.empty());

  DocTab only_before = tab_with_find("cat");
  only_before.image_cache.page_texts[3] = text_of("a cat");
  only_before.current_page = 10;
  only_before.restart_find(pages);
  EXPECT_EQ(only_before.current_page, 3u);
}

TEST(Find, WithoutACurrentMatchNextIsTheSecond) {
  const auto pages = letter_pages(20);
  DocTab tab = tab_with_find("x");
  tab.find->matches = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
  tab.step_find_match(true, pages);
  EXPECT_EQ(tab.find->current, 1u);
  tab.find->current.reset();
  tab.step_find_match(false, pages);
  EXPECT_EQ(tab.find->current, 2u);
}

TEST(Find, BlankQueryFindsNothingButRecordsTheStart) {
  const auto pages = letter_pages(20);
  DocTab tab = tab_with_find("   ");
  tab.image_cache.page_texts[1] = text_of("   ");
  tab.current_page = 4;
  tab.restart_find(pages);
  EXPECT_TRUE(tab.find->matches.empty());
  EXPECT_EQ(tab.find->jump_page, 4u);
  EXPECT_FALSE(tab.pending_page_reveal);
  EXPECT_FALSE(tab.find->active());
}

TEST(Find, OpeningTheBarAgainKeepsTheSearch) {
  DocTab tab = tab_with_find("cat");
  tab.find->matches = {{1, 0, 3}};
  tab.find->focus_request = false;
  tab.open_find_bar();
  EXPECT_EQ(tab.find->query, "cat");
  EXPECT_EQ(tab.find->matches.size(), 1u);
  EXPECT_TRUE(tab.find->focus_request);
}

TEST(Find, ArrivingTextsMergeInPageOrder) {
  const auto pages = letter_pages(20);
  DocTab tab = tab_with_find("cat");
  tab.find->jump_finished = true;
  for (std::uint64_t p : {5, 2, 9}) arrive(tab, p, text_of("cat"), pages);
  EXPECT_EQ(match_pages(tab), (std::vector<std::uint64_t>{2, 5, 9}));
  // A second text of page 5 replaces its matches.
  arrive(tab, 5, text_of("cat cat"), pages);
  EXPECT_EQ(match_pages(tab), (std::vector<std::uint64_t>{2, 5, 5, 9}));

  // The current match stays on the same match as earlier pages arrive.
  tab.find->current = 3;  // page 9
  arrive(tab, 1, text_of("cat"), pages);
  EXPECT_EQ(tab.find->current, 4u);
  EXPECT_EQ(tab.find->matches[4].page, 9u);

  // A failed text removes only that page's (empty) matches.
  arrive(tab, 7, nullptr, pages);
  EXPECT_EQ(tab.find->matches.size(), 5u);
  EXPECT_EQ(tab.find->current, 4u);
  EXPECT_TRUE(tab.image_cache.text_failed.contains(7));
}

TEST(Find, RunningSearchFollowsItsFirstMatch) {
  const auto pages = letter_pages(20);
  DocTab tab = tab_with_find("cat");
  tab.image_cache.page_texts[4] = text_of("cat");
  tab.current_page = 10;
  tab.restart_find(pages);
  // Only page 4 is known: the search went there.
  EXPECT_EQ(tab.current_page, 4u);

  DocTab waiting = tab_with_find("cat");
  waiting.current_page = 10;
  waiting.restart_find(pages);
  EXPECT_TRUE(waiting.find->matches.empty());
  arrive(waiting, 4, text_of("cat"), pages);
  EXPECT_EQ(waiting.current_page, 4u);  // the first match so far
  arrive(waiting, 12, text_of("the cat", 500), pages);
  EXPECT_EQ(waiting.current_page, 12u);
  EXPECT_EQ(waiting.find->current, 1u);
  EXPECT_EQ(waiting.find->moved_to_page, 12u);

  // The user scrolled away before page 12's text came: no jump.
  DocTab moved = tab_with_find("cat");
  moved.current_page = 10;
  moved.restart_find(pages);
  moved.current_page = 11;
  arrive(moved, 12, text_of("cat"), pages);
  EXPECT_EQ(moved.current_page, 11u);
  EXPECT_TRUE(moved.find->jump_finished);
  EXPECT_EQ(moved.find->current, 0u);
}

TEST(Find, RevealPutsTheLineBelowTheTop) {
  const auto pages = letter_pages(20);
  DocTab tab = tab_with_find("cat");
  tab.image_cache.page_texts[2] = text_of("cat", 460);
  tab.find->matches = {{2, 0, 3}};
  tab.find->current = 0;
  tab.rotation = 90;
  tab.reveal_search_hit(2, pages);
  // Centred: the reveal is replaced by the point scroll.
  ASSERT_TRUE(tab.pending_point_scroll);
  // Centre (17.5, 465) of a 612 x 792 page, turned by 90.
  EXPECT_NEAR(*tab.pending_point_scroll->fx, 1 - 465.0f / 792, 1e-5);
  EXPECT_NEAR(*tab.pending_point_scroll->fy, 17.5f / 612, 1e-5);
  // A match whose range is empty only scrolls its line into place.
  tab.find->matches = {{2, 1, 1}};
  tab.pending_point_scroll.reset();
  tab.reveal_search_hit(2, pages);
  ASSERT_TRUE(tab.pending_page_reveal);
  EXPECT_NEAR(tab.pending_page_reveal->fraction, 400.0f / 792, 1e-6);
  EXPECT_FALSE(tab.pending_point_scroll);
  EXPECT_FALSE(tab.focus_point);
}

TEST(Find, DocumentChangeEmptiesTheMatches) {
  DocTab tab = tab_with_find("cat");
  tab.find->matches = {{1, 0, 3}};
  tab.find->current = 0;
  tab.invalidate_caches();
  EXPECT_TRUE(tab.find->matches.empty());
  EXPECT_FALSE(tab.find->current);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
