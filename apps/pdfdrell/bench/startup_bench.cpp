// How long a person waits: from starting the program to its first frame on
// screen, and from asking for a document to its tab, for a 1-page and a
// 1,000-page file. The program runs under a private Xvfb exactly as a user
// starts it; the open request runs through the application object with its
// background worker, as the window's frames drive it. No peer tool opens
// windows, so no ratio is printed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/app/app_state.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"
#include "tools/testing/bench_support.h"
#include "tools/testing/pdf_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace pdfdrell;
using Clock = std::chrono::steady_clock;

testing::BenchFolder& scratch() { return testing::BenchFolder::shared(); }

ui::toolkit::testing::XvfbServer* xvfb() { return ui::toolkit::testing::process_xvfb_server(); }

struct StartTimes {
  std::optional<double> first_frame;  // seconds from the start
  std::optional<double> tab;
};

// Starts the program with `file` in a fresh user folder and reads its log
// lines until the document's tab is in, then ends it.
StartTimes start_program(const fs::path& file, int run) {
  const fs::path home = scratch().dir() / ("home-" + std::to_string(run));
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> env_text = {
      "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_RUNTIME_DIR=" + (home / "run").string(), "DISPLAY=" + xvfb()->display(),
      "PATH=/usr/bin:/bin", "PDFDRELL_LOG=info"};
  std::vector<std::string> args = {PDFDRELL_PROGRAM, "--new-window", file.string()};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  StartTimes times;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return times;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const auto started = Clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return times;
  }
  const std::string opened = "opened " + file.string();
  std::string text;
  const auto limit = started + std::chrono::seconds(60);
  while ((!times.first_frame || !times.tab) && Clock::now() < limit) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!times.first_frame && text.find("first frame drawn") != std::string::npos) {
      times.first_frame = seconds;
    }
    if (!times.tab && text.find(opened) != std::string::npos) times.tab = seconds;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(fds[0]);
  return times;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  if (xvfb() == nullptr) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const fs::path file = scratch().pages_file(static_cast<int>(state.range(0)));
  double tab_total = 0;
  int run = 0;
  for (auto _ : state) {
    const StartTimes times = start_program(file, run++);
    if (!times.first_frame || !times.tab) {
      state.SkipWithError("the program did not draw its first frame and the tab");
      return;
    }
    state.SetIterationTime(*times.first_frame);
    tab_total += *times.tab;
  }
  state.counters["start_to_tab_ms"] =
      benchmark::Counter(tab_total * 1000 / std::max(1, run));
}
BENCHMARK(BM_ProcessStartToFirstFrame)->Arg(1)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The frames' road: the request goes to the open worker and each logic step
// looks for its reply, as the window's passes do once the worker wakes them.
void BM_OpenRequestToTab(benchmark::State& state) {
  const fs::path file = scratch().pages_file(static_cast<int>(state.range(0)));
  ui::toolkit::Context context;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = ui::app::AppState::start_services();
    state.ResumeTiming();
    (void)app->open_paths(file.string(), {}, std::nullopt, {});
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (app->tabs().empty() && Clock::now() < limit) {
      app->logic(context);
      if (app->tabs().empty()) std::this_thread::yield();
    }
    if (app->tabs().empty()) {
      state.SkipWithError("the document's tab did not come");
      return;
    }
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenRequestToTab)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
