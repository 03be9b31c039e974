#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::panes {

void DocTab::set_page_layout(PageLayoutChoice choice) {
  if (choice.two_pages != 2) two_pages = choice.two_pages == 1;
  continuous = choice.continuous;
}

void DocTab::reload_pages(std::uint64_t new_page_count) {
  page_count = new_page_count;
  pages_changed = true;
  if (current_page >= page_count) current_page = page_count == 0 ? 0 : page_count - 1;
}

}  // namespace pdfdrell::ui::panes
