#include "engine/ui/commands/command_table.h"

#include <array>

#include "engine/engine/engine.h"

namespace pdfdrell::ui::commands {

namespace {

constexpr Modifiers kCmd{true, false, false};
constexpr Modifiers kCmdShift{true, true, false};
constexpr Modifiers kCmdCtrl{true, false, true};
constexpr Modifiers kCtrl{false, false, true};
constexpr Modifiers kShiftCtrl{false, true, true};
constexpr Modifiers kShift{false, true, false};
constexpr Modifiers kNone{};

constexpr CommandInfo row(std::string_view id, std::string_view label, std::string_view icon,
                          std::optional<std::string_view> key = std::nullopt, Modifiers modifiers = kNone,
                          std::uint8_t availability = kNeedsDocument) {
  return CommandInfo{id, label, icon, key, modifiers, availability, true};
}

constexpr auto kTable = [] {
  std::array rows{
      row("file.open", "Open…", "folder-open", "O", kCmd, kNeedsNoDocument),
      row("file.open_recent", "Open recent", "history", std::nullopt, kNone, kNeedsNoDocument),
      row("file.save", "Save", "save", "S", kCmd),
      row("file.save_as", "Save as…", "save-as", "S", kCmdShift),
      row("file.close", "Close file", "close", "W", kCmd),
      row("file.close_all", "Close all", "close-all", "W", kCmdShift, kNeedsNoDocument),
      row("print.dialog", "Print…", "print", "P", kCmd),
      row("file.properties", "Document properties…", "info", "D", kCmd),
      row("file.revert", "Revert to saved", "revert", std::nullopt, kNone, kSomethingToUndo),
      row("create.file", "Create PDF from file…", "file-plus", std::nullopt, kNone, kNeedsNoDocument),
      row("create.images", "Create PDF from images…", "images", std::nullopt, kNone, kNeedsNoDocument),
      row("page.combine", "Combine files…", "combine", std::nullopt, kNone, kNeedsNoDocument),
      row("page.rotate_right", "Rotate pages right", "rotate-right"),
      row("page.delete", "Delete pages", "delete-page"),
      row("export.docx", "Export to Word…", "file-word"),
      row("edit.undo", "Undo", "undo", "Z", kCmd, kSomethingToUndo),
      row("edit.redo", "Redo", "redo", "Z", kCmdShift, kSomethingToRedo),
      row("edit.copy", "Copy", "copy"),
      row("edit.find", "Find…", "search", "F", kCmd),
      row("edit.replace", "Replace…", "replace", "H", kCmdShift),
      row("edit.advanced_search", "Advanced search…", "search-plus", "F", kCmdShift),
      row("comment.copy", "Copy comments", "copy"),
      row("comment.paste", "Paste comments", "paste"),
      row("view.palette", "Find tools and commands…", "palette", "K", kCmd, kNeedsNoDocument),
      row("view.fit_visible", "Fit visible", "fit-visible", "3", kCmd),
      row("view.full_screen", "Full screen mode", "fullscreen", "L", kCmd),
      row("view.read_mode", "Read mode", "read", "H", kCmdCtrl),
      row("view.split", "Split", "split", "\\", kCmd),
      row("view.toggle_interface", "Show or hide toolbars and panels", "panels", "F8", kNone,
          kNeedsNoDocument),
      row("view.next_tab", "Next tab", "tab-next", "Tab", kCtrl, kNeedsNoDocument),
      row("view.previous_tab", "Previous tab", "tab-previous", "Tab", kShiftCtrl, kNeedsNoDocument),
      row("view.previous_view", "Previous view", "arrow-left", "[", kCmd),
      row("view.next_view", "Next view", "arrow-right", "]", kCmd),
      row("view.focus_page_input", "Go to page…", "page", "N", kCmdShift),
      row("view.side_panel", "Show or hide the side panel", "side-panel", "F4", kNone, kNeedsNoDocument),
      row("view.tools_pane", "Show or hide the Tools panel", "tools", "F4", kShift, kNeedsNoDocument),
      row("app.preferences", "Preferences…", "settings", ",", kCmd, kNeedsNoDocument),
      row("tools.js_console", "JavaScript console…", "console", "J", kCmd),
      row("bookmark.add", "New bookmark", "bookmark", "B", kCmd),
      row("view.layout.cover", "Show cover page", "cover", std::nullopt, kNone, kTwoPageView),
      row("comment.note", "Sticky note", "note"),
      row("comment.freetext", "Text box", "freetext"),
      row("comment.highlight", "Highlight", "highlight"),
      row("comment.underline", "Underline", "underline"),
      row("comment.strikeout", "Strikethrough", "strikeout"),
      row("comment.squiggly", "Squiggly underline", "squiggly"),
      row("comment.freehand_highlight", "Freehand highlight", "marker"),
      row("comment.ink", "Draw", "ink"),
      row("comment.line", "Line", "line"),
      row("comment.arrow", "Arrow", "arrow"),
      row("comment.square", "Rectangle", "square"),
      row("comment.circle", "Oval", "circle"),
      row("comment.polygon", "Polygon", "polygon"),
      row("comment.polyline", "Polyline", "polyline"),
      row("comment.cloud", "Cloud", "cloud"),
      row("comment.callout", "Callout", "callout"),
      row("comment.caret", "Insert text", "caret"),
      row("comment.replace", "Replace text", "replace"),
      row("comment.attach", "Attach file", "paperclip"),
      row("comment.eraser", "Eraser", "eraser"),
  };
  for (auto& r : rows) {
    if (r.id == "edit.undo" || r.id == "edit.redo") r.works_while_typing = false;
  }
  return rows;
}();

}  // namespace

std::span<const CommandInfo> command_table() { return kTable; }

const CommandInfo* find_command(std::string_view id) {
  for (const CommandInfo& info : kTable) {
    if (info.id == id) return &info;
  }
  return nullptr;
}

bool command_available(const CommandInfo& row, const engine::Engine& engine,
                       std::optional<std::uint64_t> document) {
  if (row.availability == kNeedsNoDocument) return true;
  const engine::Session* session = document ? engine.find(*document) : nullptr;
  if (session == nullptr) return false;
  switch (row.availability) {
    case kSomethingToUndo: return !session->undo_stack().empty();
    case kSomethingToRedo: return !session->redo_stack().empty();
    default: return true;
  }
}

}  // namespace pdfdrell::ui::commands
