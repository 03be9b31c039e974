// Native file dialogs: zenity started as a child process with an argument
// vector (never through a shell) on a "file-picker" thread, one at a time.
// The chosen paths come back through a reply that the frame polls.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::toolkit {

enum class PickerKind { OpenOne, OpenMany, Save, Folder };

struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;  // without dots; "*" for every file
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileDialog {
  PickerKind kind = PickerKind::OpenOne;
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
  std::optional<std::string> file_name;
  std::optional<std::filesystem::path> folder;
};

// The chosen paths; empty when the dialog was cancelled.
using PickerAnswer = Expected<std::vector<std::string>, std::string>;
// Shows the dialog and waits for it to close. Runs on the picker thread.
using PickerRunner = std::function<PickerAnswer(const FileDialog& dialog)>;

inline constexpr const char* kZenity = "/usr/bin/zenity";

// The argument vector of zenity for the dialog, program first. Several
// chosen files are separated by a line feed, which file names on the
// desktop practically never hold.
std::vector<std::string> zenity_arguments(const FileDialog& dialog, const std::string& program = kZenity);

// Runs `argv` as a child process without a shell and reads what it prints:
// exit 0 gives the lines printed, exit 1 (cancelled) gives no path, anything
// else is an error. Its output is capped at 1 MiB.
PickerAnswer run_picker_program(const std::vector<std::string>& argv);

// zenity when installed, else an answer saying there is no file dialog.
PickerRunner native_picker_runner();

// The picker thread's answer to one dialog.
class PickerReply {
 public:
  void set(PickerAnswer answer);
  // The answer once the dialog closed; taken once.
  std::optional<PickerAnswer> take();

 private:
  std::mutex mutex_;  // guards answer_
  std::optional<PickerAnswer> answer_;
};

// Starts the dialog on a "file-picker" thread. When it closes, the reply is
// set, `on_closed` runs on that thread and the window is asked to repaint.
Expected<std::shared_ptr<PickerReply>, std::string> spawn_file_picker(
    FileDialog dialog, PickerRunner runner, std::shared_ptr<RepaintSignal> repaint,
    std::function<void()> on_closed);

}  // namespace pdfdrell::ui::toolkit
