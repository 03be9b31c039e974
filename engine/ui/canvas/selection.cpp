// The page selection of a tab: clicks with modifiers and whole lists.
#include <algorithm>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::panes {

void DocTab::click_select_page(std::uint64_t page, bool shift, bool command, bool add_current) {
  if (page >= page_count) return;
  if (shift) {
    const std::uint64_t from = std::min(selection_anchor.value_or(current_page), page_count - 1);
    page_selection.clear();
    for (std::uint64_t p = std::min(from, page), end = std::max(from, page); ; ++p) {
      page_selection.insert(p);
      if (p == end) break;
    }
    return;
  }
  if (command) {
    if (add_current && page_selection.empty() && current_page != page) {
      page_selection.insert(current_page);
    }
    if (!page_selection.erase(page)) page_selection.insert(page);
  } else {
    page_selection = {page};
  }
  selection_anchor = page;
}

void DocTab::select_pages(std::span<const std::uint64_t> pages) {
  page_selection.clear();
  for (std::uint64_t p : pages) {
    if (p < page_count) page_selection.insert(p);
  }
  if (!page_selection.empty()) current_page = *page_selection.begin();
}

}  // namespace pdfdrell::ui::panes
