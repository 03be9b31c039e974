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

}  // namespace pdfdrell::ui::panes
