#include <gtest/gtest.h>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;
using Pages = std::set<std::uint64_t>;

TEST(PageSelection, ShiftClicksExtendFromTheAnchor) {
  DocTab tab;
  tab.page_count = 10;
  tab.selection_anchor = 7;
  tab.click_select_page(2, true, false, true);
  EXPECT_EQ(tab.page_selection, (Pages{2, 3, 4, 5, 6, 7}));
  tab.click_select_page(9, true, false, true);
  EXPECT_EQ(tab.page_selection, (Pages{7, 8, 9}));
  EXPECT_EQ(tab.selection_anchor, 7u);
  // Without an anchor the range starts at the current page.
  DocTab fresh;
  fresh.page_count = 10;
  fresh.current_page = 3;
  fresh.click_select_page(1, true, false, false);
  EXPECT_EQ(fresh.page_selection, (Pages{1, 2, 3}));
}

TEST(PageSelection, CommandClicksToggle) {
  DocTab panel;
  panel.page_count = 10;
  panel.current_page = 1;
  panel.click_select_page(5, false, true, true);
  EXPECT_EQ(panel.page_selection, (Pages{1, 5}));
  DocTab grid;
  grid.page_count = 10;
  grid.current_page = 1;
  grid.click_select_page(5, false, true, false);
  EXPECT_EQ(grid.page_selection, (Pages{5}));
  panel.click_select_page(5, false, true, true);
  EXPECT_EQ(panel.page_selection, (Pages{1}));
  EXPECT_EQ(panel.selection_anchor, 5u);
  // A plain click selects the page alone; past the end nothing happens.
  panel.click_select_page(8, false, false, true);
  EXPECT_EQ(panel.page_selection, (Pages{8}));
  panel.click_select_page(10, false, false, true);
  EXPECT_EQ(panel.page_selection, (Pages{8}));
}

TEST(PageSelection, SelectingAList) {
  DocTab tab;
  tab.page_count = 10;
  const std::uint64_t pages[] = {4, 2, 99, 2};
  tab.select_pages(pages);
  EXPECT_EQ(tab.page_selection, (Pages{2, 4}));
  EXPECT_EQ(tab.current_page, 2u);
  tab.select_pages(std::span<const std::uint64_t>{});
  EXPECT_TRUE(tab.page_selection.empty());
  EXPECT_EQ(tab.current_page, 2u);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
