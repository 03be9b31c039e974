#include "engine/ui/app/run_command.h"

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/keys.h"

namespace pdfdrell::ui::app {

namespace {

// The commands whose code lives in the frame itself; features register
// their own with AppState::set_command_handler.
const CommandHandler* built_in_handler(std::string_view id) {
  static const CommandHandler undo = [](AppState& app) {
    app.undo_in_editors();
    return true;
  };
  static const CommandHandler redo = [](AppState& app) {
    app.redo_in_editors();
    return true;
  };
  static const CommandHandler palette = [](AppState& app) {
    app.palette_open() = !app.palette_open();
    return true;
  };
  static const CommandHandler full_screen = [](AppState& app) {
    app.toggle_full_screen();
    return true;
  };
  static const CommandHandler next_tab = [](AppState& app) {
    app.cycle_tab(true);
    return true;
  };
  static const CommandHandler previous_tab = [](AppState& app) {
    app.cycle_tab(false);
    return true;
  };
  static const CommandHandler previous_view = [](AppState& app) {
    if (DocTab* tab = app.active_doc_tab()) step_view_history(*tab, true);
    return true;
  };
  static const CommandHandler next_view = [](AppState& app) {
    if (DocTab* tab = app.active_doc_tab()) step_view_history(*tab, false);
    return true;
  };
  static const CommandHandler copy = [](AppState& app) { return app.copy_selected_text(); };
  if (id == "edit.copy") return &copy;
  if (id == "view.previous_view") return &previous_view;
  if (id == "view.next_view") return &next_view;
  if (id == "view.full_screen") return &full_screen;
  if (id == "view.next_tab") return &next_tab;
  if (id == "view.previous_tab") return &previous_tab;
  if (id == "edit.undo") return &undo;
  if (id == "edit.redo") return &redo;
  if (id == "view.palette") return &palette;
  return nullptr;
}

// Whether the command may change the document, so that what was typed in
// place must be stored first.
bool changes_document(const commands::CommandInfo& row) {
  if (row.availability == commands::kNeedsNoDocument || row.id.starts_with("view.")) return false;
  return row.id != "edit.copy" && row.id != "comment.copy" && row.id != "edit.undo" && row.id != "edit.redo" &&
         row.id != "edit.select_all" && row.id != "edit.find";
}

}  // namespace

std::string_view precondition_message(const AppState& app, std::string_view id) {
  const commands::CommandInfo* row = commands::find_command(id);
  const bool tab_active = app.active_tab() && *app.active_tab() < app.tabs().size();
  if (row != nullptr && row->availability != commands::kNeedsNoDocument && !tab_active &&
      !(row->availability == commands::kSomethingToUndo || row->availability == commands::kSomethingToRedo)) {
    return "Open a document first";
  }
  if (row != nullptr && row->availability == commands::kSomethingToUndo) return "Nothing to undo";
  if (row != nullptr && row->availability == commands::kSomethingToRedo) return "Nothing to redo";
  if (row != nullptr && row->availability == commands::kTwoPageView) return "Show two pages side by side first";
  if (id == "edit.copy") return "Select some text first";
  if (id == "comment.copy") return "Select a comment first";
  if (id == "comment.paste") return "Copy comments first";
  if (id == "view.next_view" || id == "view.previous_view") return "No other view to go to";
  if (!tab_active) return "Open a document first";
  return "This can't be done with this document";
}

bool run_command(AppState& app, std::string_view id) {
  const commands::CommandInfo* row = commands::find_command(id);
  if (row == nullptr) return false;
  if (!app.is_command_enabled(*row)) {
    app.show_notice(precondition_message(app, id));
    return false;
  }
  // A typed value the document refuses stops the command: the editor stays
  // open with what was typed.
  if (changes_document(*row) && !app.commit_field_edit()) return false;
  const CommandHandler* handler = app.find_command_handler(id);
  if (handler == nullptr) handler = built_in_handler(id);
  if (handler == nullptr) {
    const std::pair<std::string_view, std::string> values[] = {{"command", std::string(id)},
                                                               {"when", "is not available yet"}};
    app.show_notice_fmt("`{command}` {when}", values);
    return false;
  }
  return (*handler)(app);
}

}  // namespace pdfdrell::ui::app
