#include "engine/ui/canvas/page_options.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {

engine::ops::InsertBlankPage blank_page_after(std::span<const render::PageInfo> pages, std::uint64_t anchor) {
  engine::ops::InsertBlankPage blank;
  blank.position = anchor == std::numeric_limits<std::uint64_t>::max() ? anchor : anchor + 1;
  if (anchor < pages.size()) {
    const auto& box = pages[anchor].crop_box;
    const auto side = [](float a, float b) {
      const double d = std::fabs(static_cast<double>(b) - static_cast<double>(a));
      // A degenerate (or unreadable) box still gives a page one can see.
      return std::isfinite(d) ? std::max(d, 1.0) : 1.0;
    };
    blank.width = side(box[0], box[2]);
    blank.height = side(box[1], box[3]);
  } else {
    blank.width = 612;
    blank.height = 792;
  }
  return blank;
}

void draw_page_options_buttons(RowWidgets& ui, std::span<const render::PageInfo> pages, std::uint64_t anchor,
                               std::optional<PagesPanelRequest>& request) {
  if (ui.menu_button(i18n::tr("Insert a blank page after the selection"))) {
    request.reset();
    request = PagesPanelRequest{PagesPanelRequest::ApplyEdit{engine::EditOp(blank_page_after(pages, anchor))}};
  }
  if (ui.menu_button(i18n::tr("Insert pages from a file\xE2\x80\xA6"))) {
    request = PagesPanelRequest{PagesPanelRequest::InsertFromFile{}};
  }
  if (ui.menu_button(i18n::tr("Duplicate pages"))) {
    request = PagesPanelRequest{PagesPanelRequest::RunCommand{"page.duplicate"}};
  }
}

}  // namespace pdfdrell::ui::canvas
