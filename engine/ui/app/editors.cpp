// Turning what is typed in place into document changes, telling scripts of
// focus changes between form fields, and undo and redo inside the editors
// before they fall back to the document's history.
#include <algorithm>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

namespace {

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

bool is_typed_field_value(const engine::EditOp& op, const std::optional<panes::FormFieldEditor>& committing) {
  const auto* fill = op.as<engine::ops::FillField>();
  return fill != nullptr && committing && committing->field_name == fill->name;
}

std::optional<panes::FocusedField> focused_field(const DocTab& tab) {
  if (!tab.form_field_editor) return std::nullopt;
  const auto& editor = *tab.form_field_editor;
  return panes::FocusedField{editor.field_name, editor.widget_identity, editor.widget_index};
}

}  // namespace

bool AppState::apply_pending_tab_edit(std::size_t index) {
  if (index >= tabs_.size() || !tabs_[index].pending_edit) return true;
  DocTab& tab = tabs_[index];
  engine::EditOp edit = std::move(*std::exchange(tab.pending_edit, std::nullopt));
  const auto comment = std::exchange(tab.edited_comment, std::nullopt);
  auto committing = std::exchange(tab.committing_field_editor, std::nullopt);
  const bool typed_value = is_typed_field_value(edit, committing);
  const std::uint64_t document = tab.document_id;

  // The edit belongs to this tab's document, whichever tab is active.
  const auto applied = engine_.apply_batch(document, edit);
  if (!applied) {
    const std::pair<std::string_view, std::string> values[] = {{"label", edit.label().text},
                                                               {"e", applied.error().text()}};
    show_notice_fmt("{label} failed: {e}", values);
    if (typed_value && index < tabs_.size()) {
      committing->refused = true;
      tabs_[index].form_field_editor = std::move(committing);
      return false;
    }
    return true;
  }
  if (index >= tabs_.size()) return true;
  DocTab& after = tabs_[index];
  if (comment) {
    comment_edited_documents_.insert(document);
    after.selected_comment = comment;
  }
  if (typed_value && after.form_field_editor && after.form_field_editor->field_name == committing->field_name &&
      after.form_field_editor->refused) {
    after.form_field_editor->value.original = committing->value.text;
  }
  return true;
}

bool AppState::commit_field_edit() {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return true;
  const std::size_t index = *active_tab_;
  if (!apply_pending_tab_edit(index)) return false;
  DocTab& tab = tabs_[index];
  if (tab.form_field_editor && engine_.find(tab.document_id) != nullptr) {
    if (auto op = build_field_value_edit(*tab.form_field_editor)) {
      panes::FormFieldEditor editor = std::move(*std::exchange(tab.form_field_editor, std::nullopt));
      if (!apply_edit(*op)) {
        editor.refused = true;
        tabs_[index].form_field_editor = std::move(editor);
        return false;
      }
    }
  }
  dispatch_field_focus_events(index);
  return true;
}

void AppState::dispatch_field_focus_events(std::size_t index) {
  if (index >= tabs_.size()) return;
  auto now = focused_field(tabs_[index]);
  if (now == tabs_[index].last_focused_field) return;
  auto previous = std::exchange(tabs_[index].last_focused_field, now);
  const std::uint64_t document = tabs_[index].document_id;
  const auto run = [&](const panes::FocusedField& field, panes::WidgetEventKind kind) {
    auto changed = run_widget_event(
        document, panes::WidgetEvent{field.field_name, field.widget_identity.value_or(0), field.widget_index, kind});
    if (!changed) {
      show_notice(changed.error());
    } else if (*changed && index < tabs_.size()) {
      if (const engine::Session* session = engine_.find(document)) tabs_[index].reload_pages(session->page_count());
    }
  };
  if (previous) run(*previous, panes::WidgetEventKind::Blur);
  if (now) run(*now, panes::WidgetEventKind::Focus);
}

bool AppState::tab_is_modified(std::size_t index) const {
  if (index >= tabs_.size() || engine_.find(tabs_[index].document_id) == nullptr) return false;
  const DocTab& tab = tabs_[index];
  if (tab.pending_edit) return true;
  if (tab.form_field_editor && build_field_value_edit(*tab.form_field_editor)) return true;
  if (tab.fill_rado_text && !is_blank(tab.fill_rado_text->text)) return true;
  if (tab.added_text_editor && tab.added_text_editor->is_new && !is_blank(tab.added_text_editor->text)) return true;
  return tab.text_line_editor && tab.text_line_editor->changed();
}

void AppState::undo_in_editors() {
  DocTab* tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
  if (tab != nullptr && tab->shape_in_progress &&
      tab->shape_in_progress->kind != panes::ShapeInProgress::Kind::Other) {
    auto& points = tab->shape_in_progress->points;
    if (points.size() <= 1) {
      tab->shape_in_progress.reset();
    } else {
      points.pop_back();
    }
    return;
  }
  if (tab == nullptr && combine_tab_.exists && combine_tab_.shown) {
    undo_combine_change(true);
    return;
  }
  if (ui_context_ != nullptr && tab != nullptr) {
    panes::InPlaceText* editor = nullptr;
    std::string_view widget;
    if (tab->text_line_editor && tab->text_line_editor->changed()) {
      editor = &*tab->text_line_editor;
      widget = "edit-text-line-input";
    } else if (tab->added_text_editor && tab->added_text_editor->changed()) {
      editor = &*tab->added_text_editor;
      widget = "added-text-input";
    }
    if (editor != nullptr) {
      if (auto restored = text_edit_step(widget, tab->pane, editor->text, true)) {
        editor->text = std::move(*restored);
        return;
      }
    }
  }
  undo_or_redo(true);
}

void AppState::redo_in_editors() {
  DocTab* tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
  if (tab == nullptr && combine_tab_.exists && combine_tab_.shown) {
    undo_combine_change(false);
    return;
  }
  if (ui_context_ != nullptr && tab != nullptr) {
    panes::InPlaceText* editor = nullptr;
    std::string_view widget;
    if (tab->text_line_editor) {
      editor = &*tab->text_line_editor;
      widget = "edit-text-line-input";
    } else if (tab->added_text_editor) {
      editor = &*tab->added_text_editor;
      widget = "added-text-input";
    }
    if (editor != nullptr) {
      if (auto restored = text_edit_step(widget, tab->pane, editor->text, false)) {
        editor->text = std::move(*restored);
        return;
      }
      // An edited line keeps its own redo; only an untouched one hands over
      // to the document.
      if (editor->changed()) return;
    }
  }
  undo_or_redo(false);
}

std::optional<engine::EditOp> AppState::build_field_value_edit(const panes::FormFieldEditor&) const {
  // Field values are written by the forms feature; until it exists no typed
  // value becomes an operation, and the editor keeps what was typed.
  return std::nullopt;
}

std::optional<std::string> AppState::text_edit_step(std::string_view, std::uint8_t, const std::string&, bool) {
  // The toolkit keeps no per-widget text history yet: no step to take.
  return std::nullopt;
}

}  // namespace pdfdrell::ui::app
