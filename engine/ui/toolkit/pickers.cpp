#include "engine/ui/toolkit/pickers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace pdfdrell::ui::toolkit {
namespace {

// Far more than any list of chosen paths; a runaway child is cut off here.
constexpr std::size_t kMaxOutput = 4 << 20;
// Newlines are rarer in file names than zenity's default "|".
constexpr std::string_view kSeparator = "\n";

}  // namespace

std::vector<std::string> zenity_arguments(PickerKind kind, const DialogSettings& settings) {
  std::vector<std::string> args = {"zenity", "--file-selection"};
  switch (kind) {
    case PickerKind::OpenFile: break;
    case PickerKind::OpenFiles:
      args.push_back("--multiple");
      break;
    case PickerKind::PickFolder:
      args.push_back("--directory");
      break;
    case PickerKind::SaveFile:
      args.push_back("--save");
      args.push_back("--confirm-overwrite");
      break;
  }
  args.push_back("--separator=" + std::string(kSeparator));
  if (settings.title) args.push_back("--title=" + *settings.title);
  if (kind == PickerKind::SaveFile && settings.file_name) args.push_back("--filename=" + *settings.file_name);
  for (const FileFilter& filter : settings.filters) {
    std::string spec = filter.name + " |";
    for (const std::string& extension : filter.extensions) spec += " *." + extension;
    args.push_back("--file-filter=" + spec);
  }
  return args;
}

Expected<std::vector<std::string>, std::string> run_picker_program(
    const std::vector<std::string>& arguments) {
  if (arguments.empty()) return make_unexpected(std::string("no dialog program"));
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return make_unexpected(std::string(std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return make_unexpected("couldn't start " + arguments[0] + ": " + std::strerror(spawned));
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output.size() < kMaxOutput) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return make_unexpected(arguments[0] + " ended abnormally");
  if (WEXITSTATUS(status) == 1) return std::vector<std::string>{};  // cancelled
  if (WEXITSTATUS(status) != 0) {
    return make_unexpected(arguments[0] + " failed with status " + std::to_string(WEXITSTATUS(status)));
  }
  std::vector<std::string> paths;
  std::size_t at = 0;
  while (at < output.size()) {
    const auto end = output.find(kSeparator, at);
    std::string path = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!path.empty()) paths.push_back(std::move(path));
    if (end == std::string::npos) break;
    at = end + kSeparator.size();
  }
  return paths;
}

Expected<std::vector<std::string>, std::string> run_native_picker(PickerKind kind,
                                                                  const DialogSettings& settings) {
  return run_picker_program(zenity_arguments(kind, settings));
}

}  // namespace pdfdrell::ui::toolkit
