// The pass that carries out what the drawing of a frame left behind: the
// drawing never changes a document itself, it leaves a pending edit, queued
// form-field events or one tab action, and this pass applies them through
// the engine, in an order that keeps typed values ahead of the buttons
// clicked after them.
#include <algorithm>

#include "engine/base/log.h"
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

namespace {

std::uint64_t change_stamp(const engine::Engine& engine, std::uint64_t document) {
  const engine::Session* session = engine.find(document);
  return session == nullptr ? 0 : session->revision();
}

}  // namespace

bool AppState::window_busy() const {
  return open_dialog_.has_value() || password_prompt_.has_value() || exit_prompt_.has_value();
}

bool AppState::apply_edit(const engine::EditOp& op) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) {
    show_notice("Open a document first");
    return false;
  }
  auto applied = engine_.apply_batch(tabs_[*active_tab_].document_id, op);
  if (applied) return true;
  const std::pair<std::string_view, std::string> values[] = {{"label", op.label().text},
                                                             {"e", applied.error().text()}};
  show_notice_fmt("{label} failed: {e}", values);
  return false;
}

bool AppState::apply_pending_actions() {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return true;
  const std::size_t m = *active_tab_;
  bool ok_other = true;
  bool reveal_other = false;
  std::optional<std::uint64_t> other_uid;

  if (split_view_) {
    std::optional<std::size_t> other;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i].pane == tabs_[m].pane) continue;
      if (!other || tabs_[i].activation_stamp > tabs_[*other].activation_stamp) other = i;
    }
    if (other && *other != m && tabs_[*other].pending_edit) {
      const std::uint64_t document = tabs_[*other].document_id;
      const std::uint64_t stamp_before = change_stamp(engine_, document);
      other_uid = tabs_[*other].uid;
      const bool busy_before = window_busy() || menu_open_;
      // The edit is applied as the active document's, so the tab is active for the moment.
      active_tab_ = *other;
      ok_other = apply_pending_tab_edit(*other);
      active_tab_ = m;
      const bool busy_after = window_busy() || menu_open_;
      reveal_other = !ok_other || (!busy_before && busy_after);
      if (change_stamp(engine_, document) != stamp_before) {
        if (const engine::Session* session = engine_.find(document)) {
          for (std::size_t i = 0; i < tabs_.size(); ++i) {
            if (i != *other && tabs_[i].document_id == document) tabs_[i].reload_pages(session->page_count());
          }
        }
      }
    }
  }

  const bool blocked = window_busy() || menu_open_;

  bool ok_active = true;
  {
    const std::uint64_t document = tabs_[m].document_id;
    const bool had_edit = tabs_[m].pending_edit.has_value();
    const std::uint64_t stamp_before = change_stamp(engine_, document);
    ok_active = apply_pending_tab_edit(m);
    if (had_edit && m < tabs_.size() && change_stamp(engine_, document) == stamp_before) {
      // A button must not act on a value that was not stored.
      std::erase_if(tabs_[m].queued_widget_events, [](const panes::WidgetEvent& e) {
        return e.kind == panes::WidgetEventKind::MouseUp;
      });
    }
  }
  if (m < tabs_.size()) dispatch_field_focus_events(m);
  if (m < tabs_.size()) {
    const std::vector<panes::WidgetEvent> events = std::exchange(tabs_[m].queued_widget_events, {});
    for (const panes::WidgetEvent& event : events) {
      if (m >= tabs_.size()) break;
      const std::uint64_t document = tabs_[m].document_id;
      auto changed = run_widget_event(document, event);
      if (!changed) {
        show_notice(changed.error());
        continue;
      }
      if (*changed) {
        if (const engine::Session* session = engine_.find(document)) tabs_[m].reload_pages(session->page_count());
      }
    }
  }

  if (!(ok_other && ok_active)) deferred_commands_.clear();

  if (m < tabs_.size()) {
    if (auto action = std::exchange(tabs_[m].pending_tab_action, std::nullopt)) {
      carry_out_tab_action(*action);
    }
  }

  if (reveal_other && active_tab_ == m) {
    const bool became_busy = !blocked && (window_busy() || menu_open_);
    if (!became_busy) {
      for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].uid == *other_uid) {
          set_active_tab(i);
          break;
        }
      }
    }
  }
  return ok_other && ok_active;
}

void AppState::carry_out_tab_action(const panes::TabAction& action) {
  switch (action.code) {
    case 11: {
      // Turning the previewed page of the camera-image tool.
      if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
      const std::int64_t degrees = action.argument == 1 ? 90 : -90;
      apply_edit(engine::ops::RotatePages{{tabs_[*active_tab_].current_page}, degrees});
      return;
    }
    case 13:
      if (!action.text.empty()) execute_command(action.text);
      return;
    default:
      // The page clipboard, the pickers and the dialogs these actions open
      // are features of their own; until they arrive the user is told.
      log::warn("pdfdrell_ui::app::pending", "the tab action " + std::to_string(action.code) +
                                                 " is not available in this build");
      show_notice("That isn't available yet.");
      return;
  }
}

Expected<bool, std::string> AppState::run_widget_event(std::uint64_t, const panes::WidgetEvent&) {
  // Form-field actions run with the form scripts; without them an event
  // changes nothing.
  return false;
}

}  // namespace pdfdrell::ui::app
