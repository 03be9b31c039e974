// Switching the workspace, the tools pane's category, the tool hub, the right
// dock and the tabs of a pane.
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_content_editing(std::uint8_t tool) {
  return tool == canvas_tools::kContentEditing || tool == canvas_tools::kObjectEditing;
}

}  // namespace

std::optional<AnimationEffects> parse_animation_effects(std::string_view text) {
  if (equals_ignoring_case(text, "system")) return AnimationEffects::System;
  if (equals_ignoring_case(text, "on")) return AnimationEffects::On;
  if (equals_ignoring_case(text, "off")) return AnimationEffects::Off;
  return std::nullopt;
}

void AppState::set_workspace(Workspace workspace, bool select_category) {
  const Workspace old = std::exchange(workspace_, workspace);
  if (workspace != Workspace::All) tools_hub_open_ = false;
  if (workspace == Workspace::Edit) {
    canvas_tool_ = canvas_tools::kObjectEditing;
  } else {
    if (is_content_editing(canvas_tool_)) {
      canvas_tool_ = canvas_tools::kSelect;
      finish_text_line_edit();
    }
    if (workspace == Workspace::Read) canvas_tool_ = canvas_tools::kSelect;
  }
  if (select_category) {
    settings_.side_panel_layout.tools_open = true;
    if (active_tab_ && *active_tab_ < tabs_.size()) tabs_[*active_tab_].organize_view_shown = false;
    switch (workspace) {
      case Workspace::Edit: tool_category_ = "edit"; break;
      case Workspace::Convert: tool_category_ = "export"; break;
      case Workspace::Sign: tool_category_ = "fill_rado"; break;
      case Workspace::All:
      case Workspace::Read: tool_category_.reset(); break;
    }
  }
  if (workspace == Workspace::Read && old != Workspace::Read) {
    docked_before_read_ = std::exchange(settings_.docking_right, std::nullopt);
  } else if (old == Workspace::Read && workspace != Workspace::Read) {
    if (!settings_.docking_right) settings_.docking_right = docked_before_read_;
    docked_before_read_.reset();
  }
}

void AppState::switch_mode(std::string_view category) {
  tools_hub_open_ = false;
  if (category == "edit") {
    if (workspace_ != Workspace::Read) canvas_tool_ = canvas_tools::kObjectEditing;
  } else if (tool_category_ == "edit" && workspace_ != Workspace::Edit && is_content_editing(canvas_tool_)) {
    canvas_tool_ = canvas_tools::kSelect;
    finish_text_line_edit();
  }
  tool_category_ = std::string(category);
  settings_.side_panel_layout.tools_open = true;
  if (active_tab_ && *active_tab_ < tabs_.size()) {
    if (category == "organize") {
      tabs_[*active_tab_].enter_organize_view();
    } else {
      tabs_[*active_tab_].organize_view_shown = false;
    }
  }
}

void AppState::open_tools_hub() {
  if (workspace_ != Workspace::All) set_workspace(Workspace::All, true);
  tools_hub_open_ = true;
  const bool tab_active = active_tab_ && *active_tab_ < tabs_.size();
  hub_opened_from_ = tab_active ? std::optional<std::uint64_t>(tabs_[*active_tab_].document_id) : std::nullopt;
  hub_opened_from_combine_ = !tab_active && combine_tab_.exists && combine_tab_.shown;
}

void AppState::dock_right_panel(std::optional<SidePanelKind> kind) {
  if (workspace_ == Workspace::Read) docked_before_read_.reset();
  if (kind) {
    if (*kind == SidePanelKind::Comments) comments_panel_closed_ = false;
    right_panel_closed_ = false;
    settings_.docking_right = kind;
    last_docked_right_ = kind;
    return;
  }
  if (settings_.docking_right) {
    if (*settings_.docking_right == SidePanelKind::Comments) comments_panel_closed_ = true;
    right_panel_closed_ = true;
  }
  settings_.docking_right.reset();
}

void AppState::toggle_right_panel() {
  if (workspace_ == Workspace::Read) docked_before_read_.reset();
  if (settings_.docking_right) {
    dock_right_panel(std::nullopt);
  } else if (last_docked_right_) {
    dock_right_panel(last_docked_right_);
  } else {
    right_panel_closed_ = false;
  }
}

std::vector<std::size_t> AppState::tabs_in_pane(std::uint8_t pane) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].pane == pane) out.push_back(i);
  }
  return out;
}

void AppState::cycle_tab(bool forward) {
  const bool tab_active = active_tab_ && *active_tab_ < tabs_.size();
  const std::uint8_t pane = tab_active ? tabs_[*active_tab_].pane : 0;
  std::vector<std::size_t> positions = tabs_in_pane(pane);
  // The Combine files tab follows the document tabs of the main pane.
  constexpr std::size_t kCombine = SIZE_MAX;
  if (pane == 0 && combine_tab_.exists) positions.push_back(kCombine);
  if (positions.empty()) return;
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if ((tab_active && positions[i] == *active_tab_) ||
        (!tab_active && positions[i] == kCombine && combine_tab_.shown)) {
      current = i;
    }
  }
  std::size_t next = 0;
  if (forward) {
    next = current ? (*current + 1) % positions.size() : 0;
  } else {
    next = current ? (*current + positions.size() - 1) % positions.size() : positions.size() - 1;
  }
  if (positions[next] == kCombine) {
    combine_tab_.shown = true;
    active_tab_.reset();
  } else {
    combine_tab_.shown = false;
    set_active_tab(positions[next]);
  }
}

prefs::Json AppState::hidden_interface_record() const {
  const DocTab* tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
  return prefs::Json{{"toolbar", tab != nullptr && tab->hide_toolbar},
                     {"menubar", tab != nullptr && tab->hide_menubar},
                     {"window_ui", tab != nullptr && tab->hide_window_ui}};
}

void AppState::finish_text_line_edit() {
  if (!active_tab_ || *active_tab_ >= tabs_.size() || !tabs_[*active_tab_].text_line_editor) return;
  const panes::InPlaceText line = std::move(*std::exchange(tabs_[*active_tab_].text_line_editor, std::nullopt));
  if (auto edit = build_content_edit(tabs_[*active_tab_], line)) apply_edit(*edit);
}

std::optional<engine::EditOp> AppState::build_content_edit(const DocTab&, const panes::InPlaceText&) const {
  // Lines of page text are rewritten by the content-editing tools; without
  // them a finished line changes nothing.
  return std::nullopt;
}

}  // namespace pdfdrell::ui::app
