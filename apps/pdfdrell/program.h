// The program's start-up sequence: logging, panic reporting, the command line,
// folders, the log file, the single-instance election, the renderer and the
// window, in that order.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/pdfdrell/command_line.h"
#include "apps/pdfdrell/startup_app.h"
#include "engine/base/expected.h"
#include "engine/ui/toolkit/shell.h"

namespace pdfdrell::startup {

using WindowRunner = std::function<Expected<void, ui::toolkit::ShellError>(
    std::string_view app_name, ui::toolkit::WindowOptions options,
    ui::toolkit::AppCreator creator)>;

// The seams of the sequence: how the window runs and which application
// object it gets.
struct ProgramParts {
  WindowRunner run_window = &ui::toolkit::run_native;
  AppFactory make_app;  // empty: the default application object
};

// AppState::start_services, or its stand-in until the UI frame exists.
AppFactory default_app_factory();

// Writes the text and a line feed to standard output; failures are ignored.
void print_to_console(std::string_view text);

// A name cut at spaces into several arguments is joined again.
std::vector<std::string> rejoin_split_arguments(std::vector<std::string> files);
// Absolute paths, keeping a "#" fragment after an existing file.
std::vector<std::string> normalise_file_arguments(std::vector<std::string> files);
// "." and ".." resolved, no links followed, nothing checked on disk.
std::string make_absolute(std::string_view path);
bool wants_hand_over(const StartupOptions& options);

// Steps after logging and the panic hook; `args` excludes the program path.
Expected<void, ui::toolkit::ShellError> program_main(std::span<const std::string> args,
                                                     const ProgramParts& parts = {});
// The process's entry: installs logging and the panic reporter, runs
// program_main and turns its result into the exit status.
int program_entry(int argc, char** argv, const ProgramParts& parts = {});

}  // namespace pdfdrell::startup
