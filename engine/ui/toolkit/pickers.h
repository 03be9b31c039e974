// Native file dialogs: zenity run as a child process with an argument
// vector, never through a shell. Blocks the calling thread until the dialog
// closes, so the application runs it on a worker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/expected.h"

namespace pdfdrell::ui::toolkit {

enum class PickerKind : std::uint8_t { OpenFile = 0, OpenFiles = 1, PickFolder = 2, SaveFile = 3 };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct DialogSettings {
  std::optional<std::string> title;
  std::vector<FileFilter> filters;  // the first is selected
  std::optional<std::string> file_name;  // save dialogs only
  friend bool operator==(const DialogSettings&, const DialogSettings&) = default;
};

// The program and its arguments for a dialog.
std::vector<std::string> zenity_arguments(PickerKind kind, const DialogSettings& settings);

// The chosen paths in the dialog's order; empty when the user cancelled.
// The error is the text of a dialog that could not be shown.
Expected<std::vector<std::string>, std::string> run_native_picker(PickerKind kind,
                                                                  const DialogSettings& settings);
// The same with another program, for tests: `arguments[0]` is run.
Expected<std::vector<std::string>, std::string> run_picker_program(
    const std::vector<std::string>& arguments);

}  // namespace pdfdrell::ui::toolkit
