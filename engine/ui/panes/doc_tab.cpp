#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::panes {

void DocTab::set_page_layout(PageLayoutChoice choice) {
  if (choice.two_pages != 2) two_pages = choice.two_pages == 1;
  continuous = choice.continuous;
}

}  // namespace pdfdrell::ui::panes
