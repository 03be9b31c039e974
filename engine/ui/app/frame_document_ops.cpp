#include "engine/ui/app/frame_document_ops.h"

#include <algorithm>
#include <tuple>

#include "engine/engine/edit_op.h"
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

std::array<double, 2> camera_corner_to_pdf(std::array<double, 2> corner, const render::PageInfo& page) {
  const double w = std::max(0.001, static_cast<double>(page.width));
  const double h = std::max(0.001, static_cast<double>(page.height));
  double x = corner[0] / w, y = corner[1] / h;
  // Back from the view's rotation to the unrotated page, on the unit square.
  switch (((page.rotation % 360) + 360) % 360) {
    case 90: std::tie(x, y) = std::pair(y, 1 - x); break;
    case 180: std::tie(x, y) = std::pair(1 - x, 1 - y); break;
    case 270: std::tie(x, y) = std::pair(1 - y, x); break;
    default: break;
  }
  const auto& crop = page.crop_box;
  const double left = std::min(crop[0], crop[2]), right = std::max(crop[0], crop[2]);
  const double bottom = std::min(crop[1], crop[3]), top = std::max(crop[1], crop[3]);
  // The view's y axis points down, PDF space's up.
  return {left + x * (right - left), top - y * (top - bottom)};
}

bool camera_steps_on_top(const std::deque<engine::UndoEntry>& undo, std::uint8_t steps) {
  if (steps == 0 || undo.size() < steps) return false;
  for (std::uint8_t i = 0; i < steps; ++i) {
    const engine::UndoEntry& entry = undo[undo.size() - 1 - i];
    const std::string_view expected = i + 1 == steps ? kEnhanceLabel : kRotateLabel;
    if (entry.label.text != expected) return false;
  }
  return true;
}

void AppState::copy_or_cut_pages(bool cut) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const DocTab& tab = tabs_[*active_tab_];
  const engine::Session* session = engine_.find(tab.document_id);
  if (session == nullptr) return;
  std::vector<std::uint64_t> pages = tab.pages_to_act_on();
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::erase_if(pages, [&](std::uint64_t p) { return p >= session->page_count(); });
  if (pages.empty()) return;
  if (cut && pages.size() >= session->page_count()) {
    show_notice("A document needs at least one page: copy instead");
    return;
  }
  const std::uint64_t id = tab.document_id;
  page_clipboard_ = PageClipboard{session->display_name(), pages, session->bytes(), id};
  if (cut && !apply_edit(id, engine::EditOp(engine::ops::DeletePages{pages}))) return;
  const std::string what = pages.size() == 1 ? "1 page" : std::to_string(pages.size()) + " pages";
  const std::pair<std::string_view, std::string> values[] = {{"what", what}};
  show_notice_fmt(cut ? "Cut {what}" : "Copied {what}", values);
}

}  // namespace pdfdrell::ui::app
