// Find in the document: the search runs over the page texts the cache holds
// and merges in the matches of each page text that arrives later. The tab's
// operations (open_find_bar, restart_find, reveal_search_hit,
// select_search_hit, step_find_match) are declared with the tab.
#pragma once

#include <cstdint>
#include <span>

#include "engine/render/geometry.h"
#include "engine/render/page_text.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// A text job for `page` has answered: `text` is its page text, or null when
// the job gave none. Recomputes the page's matches and keeps the current
// match stable (or follows a search still jumping to its first match).
void update_find_for_page(panes::DocTab& tab, std::uint64_t page, const render::PageText* text,
                          std::span<const render::PageInfo> pages);

}  // namespace pdfdrell::ui::canvas
