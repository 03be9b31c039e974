// Starting commands: whether one can run now, running it under a guard, the
// entry of menus and the hub (which first asks for a document when a tool
// needs one) and the entry of shortcuts (which waits for a typed form value).
#include "engine/base/log.h"
#include "engine/base/panic.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/run_command.h"
#include "engine/ui/commands/hub_catalogue.h"

namespace pdfdrell::ui::app {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool needs_document(const commands::CommandInfo& row) {
  return row.availability != commands::kNeedsNoDocument &&
         row.availability != commands::kSomethingToUndo && row.availability != commands::kSomethingToRedo;
}

}  // namespace

bool AppState::is_command_enabled(const commands::CommandInfo& row) const {
  const DocTab* tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
  std::optional<std::uint64_t> document;
  if (tab != nullptr) {
    document = tab->document_id;
  } else if (combine_tab_.exists && combine_tab_.shown &&
             (row.availability == commands::kSomethingToUndo ||
              row.availability == commands::kSomethingToRedo)) {
    return row.availability == commands::kSomethingToUndo ? combine_tab_.undo_depth > 0
                                                          : combine_tab_.redo_depth > 0;
  }
  if (!commands::command_available(row, engine_, document)) {
    // An editor open on the page keeps its own history: typing can be undone
    // before the document knows of it.
    if (row.availability == commands::kSomethingToUndo && tab != nullptr) {
      if (tab->text_line_editor && tab->text_line_editor->changed()) return true;
      return tab->added_text_editor && tab->added_text_editor->changed();
    }
    // Redo inside an editor needs the toolkit's own text history, which
    // this toolkit does not keep yet: nothing to redo.
    return false;
  }
  if (row.id == "edit.copy") {
    if (tab == nullptr || tab->organize_view_shown) return false;
    return tab->all_text_selected || (tab->selected_text && !tab->selected_text->empty());
  }
  if (row.availability == commands::kTwoPageView) return tab != nullptr && tab->two_pages;
  if (row.id == "comment.copy") return tab != nullptr && tab->selected_comment.has_value();
  if (row.id == "comment.paste") return comment_clipboard_.has_value();
  if (row.id == "view.next_view") return tab != nullptr && !tab->forward_history.empty();
  if (row.id == "view.previous_view") return tab != nullptr && !tab->back_history.empty();
  return true;
}

bool AppState::execute_command(std::string_view id) {
  bool ran = false;
  try {
    ran = run_command(*this, id);
  } catch (...) {
    const std::string message = panic_message(std::current_exception());
    log::error("pdfdrell_ui::commands", "the command " + std::string(id) + " panicked: " + message);
    if (active_tab_ && *active_tab_ >= tabs_.size()) {
      active_tab_ = tabs_.empty() ? std::nullopt : std::optional<std::size_t>(tabs_.size() - 1);
    }
    const std::pair<std::string_view, std::string> values[] = {{"m", message}};
    show_notice_fmt("That didn't work: an internal error stopped it ({m}). Your documents are unchanged.",
                    values);
    ran = true;
  }
  // Secrets typed into a dialog live only while it is open; the password
  // dialogs that hold them wipe themselves when they close.
  return ran;
}

void AppState::invoke_command(std::string_view id) {
  if (const commands::CommandInfo* row = commands::find_command(id)) {
    const bool tab_active = active_tab_ && *active_tab_ < tabs_.size();
    if (commands::hub_tool_by_id(id) == nullptr || tab_active || !needs_document(*row) ||
        is_command_enabled(*row)) {
      execute_command(id);
      return;
    }
    user_asked_to_open_ = true;
    std::string title(row->label);
    while (title.ends_with(kEllipsis)) title.resize(title.size() - kEllipsis.size());
    DocumentPickerRequest request{std::move(title), std::string(id)};
    if (document_picker_busy_) {
      waiting_document_pickers_.push_back(std::move(request));
      show_notice("Another file dialog is still open. This one will open when it closes.");
      return;
    }
    document_picker_busy_ = true;
    spawn_document_picker(request);
    return;
  }
  std::string when = "is not available yet";
  if (const commands::HubTool* tool = commands::hub_tool_by_id(id)) {
    switch (tool->status) {
      case commands::HubToolStatus::Available: when = "is available"; break;
      case commands::HubToolStatus::Planned:
        when = "ships in milestone " + std::string(tool->milestone);
        break;
      case commands::HubToolStatus::NeedsAiProvider: when = "needs an AI provider (off by default)"; break;
    }
  }
  const std::pair<std::string_view, std::string> values[] = {{"command", std::string(id)},
                                                             {"when", std::move(when)}};
  show_notice_fmt("`{command}` {when}", values);
}

void AppState::run_or_defer_command(toolkit::Context& context, std::string_view id) {
  if (active_tab_ && *active_tab_ < tabs_.size() && tabs_[*active_tab_].form_field_editor) {
    deferred_commands_.push_back(DeferredCommand{std::string(id), tabs_[*active_tab_].document_id});
    context.request_repaint();
    return;
  }
  execute_command(id);
}

void AppState::set_command_handler(std::string_view id, CommandHandler handler) {
  command_handlers_.insert_or_assign(std::string(id), std::move(handler));
}

const CommandHandler* AppState::find_command_handler(std::string_view id) const {
  const auto it = command_handlers_.find(id);
  return it == command_handlers_.end() ? nullptr : &it->second;
}

void AppState::spawn_document_picker(const DocumentPickerRequest& request) {
  // The file dialogs arrive with the pickers; until then the dialog cannot
  // be shown, which the user hears the way a failed start reads.
  log::warn("pdfdrell_ui::commands", "no file dialog for \"" + request.title + "\" in this build");
  show_notice("Couldn't show the file picker. Please try again.");
  document_picker_closed(std::nullopt, request.command);
}

void AppState::document_picker_closed(std::optional<std::string> chosen_path, std::string command) {
  document_picker_busy_ = false;
  if (chosen_path) open_file_with_fragment(*chosen_path, std::move(command), PageLayoutChoice{});
  if (!waiting_document_pickers_.empty()) {
    DocumentPickerRequest next = std::move(waiting_document_pickers_.front());
    waiting_document_pickers_.pop_front();
    document_picker_busy_ = true;
    spawn_document_picker(next);
  }
}

void AppState::undo_or_redo(bool undo) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) {
    show_notice("Open a document first");
    return;
  }
  const std::uint64_t id = tabs_[*active_tab_].document_id;
  auto step = undo ? engine_.undo(id) : engine_.redo(id);
  if (!step) {
    show_notice(step.error().text());
    return;
  }
  const std::pair<std::string_view, std::string> values[] = {{"label", step->text}};
  show_notice_fmt(undo ? "Undid {label}" : "Redid {label}", values);
}

}  // namespace pdfdrell::ui::app
