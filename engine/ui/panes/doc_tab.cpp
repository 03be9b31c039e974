#include "engine/ui/panes/doc_tab.h"

#include <utility>

namespace pdfdrell::ui::panes {

void DocTab::set_page_layout(PageLayoutChoice choice) {
  const bool next_two_pages = choice.keeps() ? two_pages : choice.two_pages == 1;
  if (next_two_pages == two_pages && choice.continuous == continuous) return;
  two_pages = next_two_pages;
  // The text of every page was selected for continuous scrolling only.
  if (choice.continuous != continuous) all_text_selected = false;
  continuous = choice.continuous;
  // The layout changes under the view: bring the current page back into place.
  pending_page_reveal = canvas::PageReveal{current_page, 0.0f, canvas::PageReveal::Horizontal::None};
}

void DocTab::reload_pages(std::uint64_t new_page_count) {
  page_count = new_page_count;
  pages_changed = true;
  if (current_page >= page_count) current_page = page_count == 0 ? 0 : page_count - 1;
}

std::vector<std::uint64_t> DocTab::pages_to_act_on() const {
  if (page_selection.empty()) return {current_page};
  return std::vector<std::uint64_t>(page_selection.begin(), page_selection.end());
}

void DocTab::save_view_and_reset() {
  if (saved_view) return;
  saved_view = SavedTabView{zoom, zoom_mode, two_pages, continuous, cover_page};
  continuous = false;
  zoom_mode = ZoomMode::FitPage;
  selected_text.reset();
  all_text_selected = false;
  pending_page_reveal = canvas::PageReveal{current_page, 0};
}

void DocTab::restore_view() {
  if (!saved_view) return;
  const SavedTabView view = *std::exchange(saved_view, std::nullopt);
  two_pages = view.two_pages;
  continuous = view.continuous;
  cover_page = view.cover_page;
  zoom_mode = view.zoom_mode;
  zoom = view.zoom;
  pending_page_reveal = canvas::PageReveal{current_page, 0};
}

void DocTab::enter_organize_view() {
  organize_view_shown = true;
  if (!page_selection.empty() && !page_selection.contains(current_page)) {
    page_selection.clear();
    selection_anchor = current_page < page_count ? std::optional<std::uint64_t>(current_page) : std::nullopt;
  }
  scroll_to_page = current_page;
}

}  // namespace pdfdrell::ui::panes
