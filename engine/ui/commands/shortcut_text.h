// Shortcuts as the UI writes them: "Ctrl+Shift+S", "Shift+F4", "F8".
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/commands/command_table.h"

namespace pdfdrell::ui::commands {

struct KeyChord {
  std::string_view key;  // the key's name, translated in the context "key"
  bool ctrl = false;
  bool shift = false;
  bool command = false;
};

// "Ctrl" once when ctrl or command is held, then "Shift", then the key,
// joined with "+"; "Ctrl" and "Shift" are key names too.
std::string format_shortcut(const KeyChord& chord);
// The chord of a command's row; empty for a row without a key.
std::string format_shortcut(const CommandInfo& row);

}  // namespace pdfdrell::ui::commands
