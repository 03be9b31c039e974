#include "engine/ui/commands/shortcut_text.h"

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::commands {

std::string format_shortcut(const KeyChord& chord) {
  std::string out;
  if (chord.ctrl || chord.command) {
    out += i18n::tr_in_context("key", "Ctrl");
    out += '+';
  }
  if (chord.shift) {
    out += i18n::tr_in_context("key", "Shift");
    out += '+';
  }
  out += i18n::tr_in_context("key", chord.key);
  return out;
}

std::string format_shortcut(const CommandInfo& row) {
  if (!row.key) return {};
  return format_shortcut(KeyChord{*row.key, row.modifiers.control, row.modifiers.shift, row.modifiers.command});
}

}  // namespace pdfdrell::ui::commands
