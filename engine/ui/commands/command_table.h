// The command table: one row per user command. Menus, the palette, toolbars,
// the hotbar, shortcuts and the control channel all name commands by these
// ids. Rows are added here as their commands are built.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pdfdrell::engine {
class Engine;
}

namespace pdfdrell::ui::commands {

// When a command can run. The engine judges most codes against a document.
enum AvailabilityCode : std::uint8_t {
  kNeedsDocument = 0,
  kNeedsNoDocument = 4,
  kSomethingToUndo = 20,
  kSomethingToRedo = 21,
  kTwoPageView = 22,
};

struct Modifiers {
  bool command = false;  // Control here, the command key on a Mac
  bool shift = false;
  bool control = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct CommandInfo {
  std::string_view id;
  std::string_view label;
  std::string_view icon;
  // The shortcut's key by the toolkit's key name ("O", "F8", "\\", "["), if any.
  std::optional<std::string_view> key;
  Modifiers modifiers;
  std::uint8_t availability = kNeedsDocument;
  // False only for undo and redo, which an open text editor handles itself.
  bool works_while_typing = true;
};

std::span<const CommandInfo> command_table();
const CommandInfo* find_command(std::string_view id);

// Whether the row's availability code holds, judged against the document
// `document` (none: no document).
bool command_available(const CommandInfo& row, const engine::Engine& engine,
                       std::optional<std::uint64_t> document);

}  // namespace pdfdrell::ui::commands
