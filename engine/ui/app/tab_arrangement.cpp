// Tabs in one pane or, with the split view, in two: listing, moving, and
// bringing the arrangement back to a consistent state after a change.
#include <algorithm>
#include <set>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void AppState::remove_tab(std::size_t tab) {
  if (tab >= tabs_.size()) return;
  std::optional<std::uint64_t> active_identity;
  if (active_tab_ && *active_tab_ < tabs_.size() && *active_tab_ != tab) {
    active_identity = tabs_[*active_tab_].uid;
  }
  const std::optional<std::size_t> was_active = active_tab_;
  tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(tab));
  active_tab_.reset();
  if (active_identity) {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i].uid == *active_identity) active_tab_ = i;
    }
  } else if (was_active && !tabs_.empty()) {
    active_tab_ = std::min(*was_active, tabs_.size() - 1);
  }
}

bool AppState::move_tab_to_pane(std::size_t tab, std::uint8_t pane) {
  if (tab >= tabs_.size()) return false;
  normalize_tabs();  // every tab carries an identity from here on
  if (tabs_[tab].pane == pane && tabs_[tab].pane_assigned) {
    set_active_tab(tab);
    return true;
  }
  if (pane == 1 && !split_view_) {
    split_view_ = 0.5f;
  }
  const std::uint64_t moved = tabs_[tab].uid;
  const std::uint64_t document = tabs_[tab].document_id;
  std::optional<std::uint64_t> shown_there;
  for (const DocTab& other : tabs_) {
    if (other.pane == pane && other.pane_assigned && other.document_id == document &&
        other.uid != moved) {
      shown_there = other.uid;
      break;
    }
  }
  if (shown_there) {
    // The document is already shown there: the moved tab goes.
    remove_tab(tab);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i].uid == *shown_there) {
        set_active_tab(i);
        return true;
      }
    }
    return false;
  }
  tabs_[tab].pane = pane;
  tabs_[tab].pane_assigned = true;
  set_active_tab(tab);
  return true;
}

void AppState::normalize_tabs() {
  for (DocTab& tab : tabs_) {
    if (tab.uid == 0) tab.uid = ++last_tab_uid_;
  }
  // 1. Placement.
  for (DocTab& tab : tabs_) {
    if (!split_view_) {
      tab.pane = 0;
      tab.pane_assigned = true;
    } else if (!tab.pane_assigned) {
      tab.pane = last_active_pane_;
      tab.pane_assigned = true;
    }
  }
  // 2. A split with an empty pane closes, its tabs going to the first pane.
  if (split_view_ && (tabs_in_pane(0).empty() || tabs_in_pane(1).empty())) {
    split_view_.reset();
    const auto second = tabs_in_pane(1);
    for (auto it = second.rbegin(); it != second.rend(); ++it) {
      const std::uint64_t document = tabs_[*it].document_id;
      const bool shown_first = std::any_of(tabs_.begin(), tabs_.end(), [&](const DocTab& t) {
        return t.pane == 0 && t.document_id == document;
      });
      if (shown_first) {
        remove_tab(*it);
      } else {
        tabs_[*it].pane = 0;
      }
    }
  }
  // 3. Tabs showing a document that changed through another tab are renewed.
  std::set<std::uint64_t> shown;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const std::uint64_t document = tabs_[i].document_id;
    if (!shown.insert(document).second) continue;
    const engine::Session* session = engine_.find(document);
    if (session == nullptr) continue;
    const auto seen = seen_revisions_.find(document);
    if (seen == seen_revisions_.end()) {
      seen_revisions_[document] = session->revision();
      continue;
    }
    if (seen->second == session->revision()) continue;
    seen->second = session->revision();
    std::size_t keep = i;
    if (active_tab_ && *active_tab_ < tabs_.size() && tabs_[*active_tab_].document_id == document) {
      keep = *active_tab_;
    }
    for (std::size_t j = 0; j < tabs_.size(); ++j) {
      if (j != keep && tabs_[j].document_id == document) renew_tab_from_session(j);
    }
  }
  // 4. Documents no tab shows are forgotten.
  std::erase_if(seen_revisions_, [&](const auto& item) { return shown.count(item.first) == 0; });
  // 5. New tabs go to the pane of the active tab.
  if (active_tab_ && *active_tab_ < tabs_.size()) last_active_pane_ = tabs_[*active_tab_].pane;
}

void AppState::renew_tab_from_session(std::size_t index) {
  if (index >= tabs_.size()) return;
  DocTab& tab = tabs_[index];
  const engine::Session* session = engine_.find(tab.document_id);
  if (session == nullptr) return;
  // The tab keeps its place and its view; its page list is the session's.
  tab.page_count = session->page_count();
  tab.current_page = tab.page_count == 0 ? 0 : std::min(tab.current_page, tab.page_count - 1);
  tab.changed_on_disk = false;
  tab.reloaded = true;
}

}  // namespace pdfdrell::ui::app
