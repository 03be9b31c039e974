// Carrying out one command of the command table.
#pragma once

#include <string_view>

namespace pdfdrell::ui::app {

class AppState;

// True when the command ran. False when the id is not in the command table
// (nothing shown), when the command can't run now (the reason becomes the
// notice) or when no code carries it out in this build (said in the notice).
bool run_command(AppState& app, std::string_view id);

// Why the command can't run now, for the notice.
std::string_view precondition_message(const AppState& app, std::string_view id);

}  // namespace pdfdrell::ui::app
