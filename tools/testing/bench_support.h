// Support for benchmarks that time our work beside a peer tool doing the same
// work on the same file, in the same run: each iteration runs ours, then the
// peer as a child process, and the ratio of the two is reported. Register such a
// benchmark with UseManualTime(): the iteration time is ours alone.
//
// The peer's time includes starting a process (a few milliseconds for qpdf's
// shared libraries), which weighs on small files; the start-up alone is
// measured once and a second ratio leaves it out.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/bytes.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::testing {

// A file's bytes read in one piece, as an application reads a document; empty
// when it cannot be read. (read_file's character iterators cost more than
// opening a small PDF.)
inline std::shared_ptr<const ByteVector> read_file_bytes(const std::filesystem::path& path) {
  auto bytes = std::make_shared<ByteVector>();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) {
    bytes->resize(size);
    bytes->resize(std::fread(bytes->data(), 1, bytes->size(), file));
  }
  std::fclose(file);
  return bytes;
}

template <class F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ratio lines, printed after the benchmark tables when the program ends,
// where they do not break up the tables.
inline std::vector<std::string>& ratio_summary() {
  struct Lines {
    std::vector<std::string> lines;
    ~Lines() {
      if (lines.empty()) return;
      std::printf("\nours/qpdf, median times (below 1: ours is faster; net: without qpdf's process start-up)\n");
      for (const std::string& line : lines) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  };
  static Lines lines;
  return lines.lines;
}

// The least of a few runs of `qpdf --version`.
inline double peer_startup_seconds() {
  static const double seconds = [] {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) best = std::min(best, seconds_of([] { run_peer({"qpdf", "--version"}); }));
    return best;
  }();
  return seconds;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Runs ours (a callable returning an empty string on success, else what went
// wrong) and then `peer` once per iteration. `label` names the workload and
// file in the summary. Sets the counters qpdf_ms, ours/qpdf and
// ours/qpdf_net and adds a summary line; these use the median times of the
// two sides, which a burst of load on a shared machine moves less than the
// means. The peer's last result is handed back for checks of its output
// (exit_code -1 when it never ran).
template <class Ours>
PeerResult time_beside_peer(benchmark::State& state, const std::string& label, Ours&& ours,
                            const std::vector<std::string>& peer) {
  PeerResult last;
  if (!peer_available(peer.front())) {
    state.SkipWithError((peer.front() + " is not installed").c_str());
    return last;
  }
  const double startup = peer_startup_seconds();
  std::vector<double> ours_times;
  std::vector<double> peer_times;
  for (auto _ : state) {
    std::string failure;
    const double mine = seconds_of([&] { failure = ours(); });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return last;
    }
    state.SetIterationTime(mine);
    ours_times.push_back(mine);
    peer_times.push_back(seconds_of([&] { last = run_peer(peer); }));
    // qpdf exits with 3 when it only warned.
    if (last.exit_code != 0 && last.exit_code != 3) {
      state.SkipWithError((peer.front() + " failed: " + last.err.substr(0, 200)).c_str());
      return last;
    }
  }
  if (ours_times.empty()) return last;
  const double mine = median(ours_times);
  const double theirs = median(peer_times);
  const double theirs_net = std::max(theirs - startup, 1e-9);
  state.counters["qpdf_ms"] = theirs * 1e3;
  state.counters["ours/qpdf"] = mine / theirs;
  state.counters["ours/qpdf_net"] = mine / theirs_net;
  char line[512];
  std::snprintf(line, sizeof line, "%-48s ours %9.2f ms  qpdf %9.2f ms (start-up %.2f)  %6.3f  net %6.3f",
                label.c_str(), mine * 1e3, theirs * 1e3, startup * 1e3, mine / theirs,
                mine / theirs_net);
  ratio_summary().push_back(line);
  return last;
}

// A folder of the benchmark run's own, removed at exit, holding generated
// text documents by page count; each is written once.
class BenchFolder {
 public:
  BenchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "pdfdrell-bench-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) dir_ = name;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path pages_file(int pages) {
    const std::filesystem::path path = dir_ / ("pages-" + std::to_string(pages) + ".pdf");
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << text_pages_pdf(pages);
    return path;
  }

  // The one folder of this process.
  static BenchFolder& shared() {
    static BenchFolder folder;
    return folder;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace pdfdrell::testing
