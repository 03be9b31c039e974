#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::panes {

void DocTab::set_page_layout(PageLayoutChoice choice) {
  const bool next_two_pages = choice.keeps() ? two_pages : choice.two_pages == 1;
  if (next_two_pages == two_pages && choice.continuous == continuous) return;
  two_pages = next_two_pages;
  continuous = choice.continuous;
  // The layout changes under the view: bring the current page back into place.
  pending_page_reveal = canvas::PageReveal{current_page, 0.0f, canvas::PageReveal::Horizontal::None};
}

void DocTab::reload_pages(std::uint64_t new_page_count) {
  page_count = new_page_count;
  pages_changed = true;
  if (current_page >= page_count) current_page = page_count == 0 ? 0 : page_count - 1;
}

}  // namespace pdfdrell::ui::panes
