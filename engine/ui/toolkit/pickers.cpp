#include "engine/ui/toolkit/pickers.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/panic.h"
#include "engine/base/threads.h"

extern char** environ;

namespace pdfdrell::ui::toolkit {
namespace {

constexpr std::size_t kMaxOutput = 1 << 20;

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::vector<std::string> zenity_arguments(const FileDialog& dialog, const std::string& program) {
  std::vector<std::string> args = {program, "--file-selection"};
  switch (dialog.kind) {
    case PickerKind::OpenOne: break;
    case PickerKind::OpenMany: args.insert(args.end(), {"--multiple", "--separator=\n"}); break;
    case PickerKind::Save: args.insert(args.end(), {"--save", "--confirm-overwrite"}); break;
    case PickerKind::Folder: args.push_back("--directory"); break;
  }
  if (dialog.title) args.push_back("--title=" + *dialog.title);
  std::string start;
  if (dialog.folder) start = dialog.folder->string() + "/";
  if (dialog.file_name) start += *dialog.file_name;
  if (!start.empty()) args.push_back("--filename=" + start);
  for (const FileFilter& filter : dialog.filters) {
    // "Label | *.a *.b": zenity splits the label from the patterns at " | ".
    std::string text = filter.label + " |";
    for (const std::string& ext : filter.extensions) text += ext == "*" ? " *" : " *." + ext;
    args.push_back("--file-filter=" + text);
  }
  return args;
}

PickerAnswer run_picker_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return make_unexpected(std::string("no file dialog program"));
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return make_unexpected(os_text(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return make_unexpected("couldn't start " + argv[0] + ": " + os_text(spawned));
  }
  std::string out;
  bool too_long = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() + static_cast<std::size_t>(n) > kMaxOutput) {
      too_long = true;
      continue;  // drain so that the child can end
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return make_unexpected(argv[0] + " ended abnormally");
  if (WEXITSTATUS(status) == 1) return std::vector<std::string>{};
  if (WEXITSTATUS(status) != 0) {
    return make_unexpected(argv[0] + " failed with exit code " + std::to_string(WEXITSTATUS(status)));
  }
  if (too_long) return make_unexpected(std::string("the file dialog answered too much"));
  std::vector<std::string> paths;
  std::size_t at = 0;
  while (at < out.size()) {
    const auto end = out.find('\n', at);
    std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty()) paths.push_back(std::move(line));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return paths;
}

PickerRunner native_picker_runner() {
  return [](const FileDialog& dialog) -> PickerAnswer {
    if (::access(kZenity, X_OK) != 0) {
      return make_unexpected(std::string("no file dialog is installed (zenity)"));
    }
    return run_picker_program(zenity_arguments(dialog));
  };
}

void PickerReply::set(PickerAnswer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::optional<PickerAnswer> PickerReply::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(answer_, std::nullopt);
}

Expected<std::shared_ptr<PickerReply>, std::string> spawn_file_picker(
    FileDialog dialog, PickerRunner runner, std::shared_ptr<RepaintSignal> repaint,
    std::function<void()> on_closed) {
  auto reply = std::make_shared<PickerReply>();
  auto started = start_detached_thread(
      "file-picker", [dialog = std::move(dialog), runner = std::move(runner), repaint, reply,
                      on_closed = std::move(on_closed)] {
        PickerAnswer answer = make_unexpected(std::string("the file dialog stopped"));
        try {
          answer = runner(dialog);
        } catch (...) {
          // The reply and the busy flag must still be released below.
          report_caught_exception(std::current_exception());
        }
        reply->set(std::move(answer));
        if (on_closed) on_closed();
        if (repaint) repaint->request();
      });
  if (!started) return make_unexpected(started.error());
  return reply;
}

}  // namespace pdfdrell::ui::toolkit
