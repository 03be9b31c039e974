// A private Xvfb server for tests that open windows: started on a free
// display, DISPLAY pointed at it, stopped when the fixture ends. Tests skip
// when Xvfb is not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace pdfdrell::ui::toolkit::testing {

class XvfbServer {
 public:
  static constexpr const char* kBinary = "/usr/bin/Xvfb";

  static bool available() { return ::access(kBinary, X_OK) == 0; }

  // Starts the server and sets DISPLAY; false when it did not come up.
  bool start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // The child must inherit the write end, so it loses close-on-exec there.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {kBinary,   "-displayfd", "3", "-screen", "0",
                                     "1280x800x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, kBinary, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      pid_ = -1;
      return false;
    }
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      stop();
      return false;
    }
    display_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) old_display_ = old;
    ::setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (!display_.empty()) {
      if (old_display_) {
        ::setenv("DISPLAY", old_display_->c_str(), 1);
      } else {
        ::unsetenv("DISPLAY");
      }
      display_.clear();
    }
  }

  ~XvfbServer() { stop(); }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::optional<std::string> old_display_;
};

// One server for the whole process, started on first use and left running
// until it ends (benchmarks); null when Xvfb is missing or did not start.
inline XvfbServer* process_xvfb_server() {
  static XvfbServer* server = [] {
    auto* s = new XvfbServer;
    if (!XvfbServer::available() || !s->start()) {
      delete s;
      return static_cast<XvfbServer*>(nullptr);
    }
    return s;
  }();
  return server;
}

}  // namespace pdfdrell::ui::toolkit::testing
