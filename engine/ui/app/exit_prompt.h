// The unsaved-changes prompt shown when a tab or the window is closed with
// changes not yet saved: its three buttons and the keys that answer it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ui/toolkit/input.h"

namespace pdfdrell::ui::app {

// The buttons in their order on screen.
enum class CloseChoice : std::uint8_t { DontSave = 0, Cancel = 1, Save = 2 };

struct ExitPrompt {
  // The tab being closed; none when the whole window is.
  std::optional<std::uint64_t> tab_uid;
  std::uint64_t document_id = 0;
  CloseChoice focused = CloseChoice::Save;
};

// Reads this pass's keys for the prompt: Enter or Space choose the focused
// button, Escape cancels, Command+D, Alt+D and Alt+N don't save. Without a
// choice, Tab and Shift+Tab move the focus round the buttons and the arrows
// move it one button without wrapping. Keys acted on are consumed.
std::optional<CloseChoice> read_exit_prompt_keys(toolkit::FrameInput& input, CloseChoice& focused);

}  // namespace pdfdrell::ui::app
