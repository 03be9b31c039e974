// Milliseconds per page at scale 1 and 2: on the caller's thread (one
// worker's work), on the render pool, and beside mutool draw and pdftoppm on
// the same pages in the same run (the peers timed as child processes, their
// start-up included). Prints ours/peer ratios at the end.
//
//   PDFDRELL_BENCH_FILE=some.pdf pdfdrell_render_bench   (default: a written
//   20-page document of text and line art)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/pool.h"
#include "engine/render/render_document.h"

extern char** environ;

namespace pdfdrell::render {
namespace {

namespace fs = std::filesystem;

struct Subject {
  fs::path path;
  std::shared_ptr<const ByteVector> bytes;
  std::size_t pages = 0;
};

std::string written_document() {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int pages = 20;
  object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  for (int i = 0; i < pages; ++i) {
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
           ">> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    std::string content = "BT /F1 10 Tf 12 TL 50 740 Td ";
    for (int line = 0; line < 55; ++line)
      content += "(Line " + std::to_string(line) +
                 " of a page set to measure the renderer: the quick brown fox jumps) ' ";
    content += "ET 0.2 0.4 0.8 RG 0.5 w ";
    for (int k = 0; k < 200; ++k)
      content += std::to_string(50 + k * 2) + " 60 m " + std::to_string(300 + k) + " 20 l S ";
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream");
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

const Subject& subject() {
  static const Subject s = [] {
    Subject s;
    if (const char* file = std::getenv("PDFDRELL_BENCH_FILE")) {
      s.path = file;
    } else {
      s.path = fs::temp_directory_path() / "pdfdrell-render-bench.pdf";
      std::ofstream(s.path, std::ios::binary) << written_document();
    }
    std::ifstream in(s.path, std::ios::binary);
    s.bytes = std::make_shared<const ByteVector>(std::istreambuf_iterator<char>(in),
                                                 std::istreambuf_iterator<char>());
    s.pages = RenderDocument::open(s.bytes, {}).page_count();
    return s;
  }();
  return s;
}

std::map<std::string, double> g_ms_per_page;

void record(benchmark::State& state, const std::string& name, double seconds_per_iteration) {
  const double ms = seconds_per_iteration * 1000.0 / static_cast<double>(subject().pages);
  state.counters["ms_per_page"] = ms;
  g_ms_per_page[name] = ms;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_OneWorker(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  RenderDocument doc = RenderDocument::open(subject().bytes, {});
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t p = 0; p < subject().pages; ++p) {
      RenderRequest r;
      r.page = p;
      r.scale = scale;
      benchmark::DoNotOptimize(doc.render_page(r));
    }
    total += seconds_since(start);
    ++runs;
  }
  record(state, "ours 1 worker x" + std::to_string(state.range(0)), total / static_cast<double>(runs));
}

void BM_Pool(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  const std::size_t workers = static_cast<std::size_t>(state.range(1));
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RenderPool pool(subject().bytes, workers, {}, false);
    std::vector<RenderRequest> batch;
    for (std::size_t p = 0; p < subject().pages; ++p) {
      RenderRequest r;
      r.page = p;
      r.scale = scale;
      batch.push_back(r);
    }
    pool.submit(batch);
    std::size_t got = 0;
    while (got < batch.size()) {
      if (auto r = pool.poll()) {
        benchmark::DoNotOptimize(r);
        ++got;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    total += seconds_since(start);
    ++runs;
  }
  record(state, "ours pool " + std::to_string(workers) + " x" + std::to_string(state.range(0)),
         total / static_cast<double>(runs));
}

// Runs a peer to completion; false when it could not run.
bool run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Peer(benchmark::State& state, const std::string& peer) {
  const int dpi = static_cast<int>(72 * state.range(0));
  const fs::path out = fs::temp_directory_path() / "pdfdrell-render-bench-peer";
  fs::create_directories(out);
  std::vector<std::string> args;
  if (peer == "mutool") {
    // Without -o mutool draws every page and writes nothing.
    args = {"mutool", "draw", "-q", "-r", std::to_string(dpi), subject().path.string()};
  } else {
    args = {"pdftoppm", "-r", std::to_string(dpi), subject().path.string(), (out / "p").string()};
  }
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!run(args)) {
      state.SkipWithError((peer + " did not run").c_str());
      return;
    }
    total += seconds_since(start);
    ++runs;
  }
  fs::remove_all(out);
  record(state, peer + " x" + std::to_string(state.range(0)), total / static_cast<double>(runs));
}

std::int64_t pool_workers() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 3 : n == 1 ? 1 : std::min<unsigned>(n, 8) - 1;
}

BENCHMARK(BM_OneWorker)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pool)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, pool_workers()})
    ->Args({2, pool_workers()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, mutool, std::string("mutool"))->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, pdftoppm, std::string("pdftoppm"))->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pdfdrell::render

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  using pdfdrell::render::g_ms_per_page;
  std::printf("\n%s, %zu pages\n", pdfdrell::render::subject().path.c_str(),
              pdfdrell::render::subject().pages);
  for (const char* scale : {"1", "2"}) {
    const std::string x = std::string(" x") + scale;
    for (const auto& [name, ms] : g_ms_per_page) {
      if (!name.ends_with(x) || !name.starts_with("ours")) continue;
      for (const char* peer : {"mutool", "pdftoppm"}) {
        auto it = g_ms_per_page.find(peer + x);
        if (it == g_ms_per_page.end() || it->second <= 0) continue;
        std::printf("scale %s: %-20s %8.2f ms/page  vs %-8s %8.2f ms/page  ratio %.2f\n", scale,
                    name.substr(0, name.size() - x.size()).c_str(), ms, peer, it->second,
                    ms / it->second);
      }
    }
  }
  return 0;
}
