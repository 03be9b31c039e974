#include "engine/ui/app/control_plugin.h"

#include "engine/ui/app/app_state.h"
#include "engine/ui/canvas/document_view.h"

namespace pdfdrell::ui::app {

void ControlPlugin::end_pass(toolkit::Context&, const toolkit::PassOutput& output) {
  // The new map is built before the lock is taken, so the connection threads
  // wait only for the swap.
  std::optional<std::map<std::uint64_t, toolkit::AccessNode>> nodes;
  if (output.access) {
    nodes.emplace();
    for (const toolkit::AccessNode& node : output.access->nodes) (*nodes)[node.id] = node;
  }
  std::lock_guard lock(state_->mutex);
  state_->pass_flag = 0;
  if (output.completed_passes >= kPassesPerFrame || !output.wants_another_pass) ++state_->frames;
  if (nodes) {
    state_->nodes.swap(*nodes);
    state_->tree_present = output.access->has_tree;
    state_->root = output.access->root;
    state_->focus = output.access->focus;
    state_->snapshot_taken = true;
  }
}

std::shared_ptr<ControlState> install_control_plugin(toolkit::Context& context) {
  auto state = std::make_shared<ControlState>();
  (void)toolkit::install_plugin(context, std::make_shared<ControlPlugin>(state));
  return state;
}

std::optional<std::string> AppState::tab_title(std::size_t tab) const {
  return canvas::tab_title(tabs_, tab, engine_);
}

std::vector<nlohmann::ordered_json> control_tab_entries(const AppState& app) {
  std::vector<nlohmann::ordered_json> entries;
  const auto& tabs = app.tabs();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const engine::Session* session = app.engine().find(tabs[i].document_id);
    if (session == nullptr) continue;
    nlohmann::ordered_json entry;
    entry["tab"] = i;
    entry["doc"] = tabs[i].document_id;
    entry["name"] = session->display_name();
    entry["path"] = session->path() ? nlohmann::ordered_json(*session->path()) : nlohmann::ordered_json(nullptr);
    entry["pages"] = session->page_count();
    entry["dirty"] = session->dirty();
    entry["active"] = app.active_tab() == i;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<WindowMenuEntry> window_menu_document_entries(const AppState& app) {
  std::vector<WindowMenuEntry> entries;
  for (std::size_t i = 0; i < app.tabs().size(); ++i) {
    auto title = app.tab_title(i);
    if (!title) continue;
    entries.push_back({"window.document", nlohmann::json{{"index", i}}, std::move(*title), app.active_tab() == i});
  }
  return entries;
}

}  // namespace pdfdrell::ui::app
