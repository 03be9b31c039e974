// The "Keyboard shortcuts" window: the shortcuts of the commands that have a
// key, then the keys the page view and the organizer handle themselves. The
// rows are built anew each frame, so a language change shows at once.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/ui/commands/command_table.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::canvas {

struct ShortcutRow {
  std::string keys;
  std::string description;
  friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

// One row per command with a key, in table order; the label translated and
// without its trailing "…".
std::vector<ShortcutRow> command_shortcut_rows(std::span<const commands::CommandInfo> table);
// The sixteen rows of the page view's and the organizer's own keys.
std::vector<ShortcutRow> fixed_shortcut_rows();
// Both, the command rows first.
std::vector<ShortcutRow> keyboard_shortcut_rows();

// The window's body inside the dialog's `area`: the title, then the table
// in a scroll area at most 460 points high, in the palette's text colour.
void show_keyboard_shortcuts(toolkit::PaintRect area,
                             toolkit::Color32 text_colour = toolkit::Color32::rgb(30, 30, 30));

}  // namespace pdfdrell::ui::canvas
