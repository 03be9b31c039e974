// Reading the cross-reference chain of large files and looking up every
// object, against qpdf reading the same file's cross-reference data
// (qpdf --show-xref, output discarded). Files: 200,000 objects written as a
// classic table, and the same rewritten by qpdf with object streams.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/cos/document/xref_chain.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::cos;

constexpr std::uint32_t kObjects = 200000;

struct Files {
  testing::TempDir dir;
  std::string classic;
  std::string object_streams;
  Files() {
    testing::PdfBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    for (std::uint32_t n = 3; n <= kObjects; ++n) b.object(n, "<< /Value " + std::to_string(n) + " >>");
    b.trailer("/Root 1 0 R");
    classic = b.build();
    testing::write_file(dir / "classic.pdf", classic);
    auto r = testing::run_peer({"qpdf", "--object-streams=generate", "--preserve-unreferenced",
                                (dir / "classic.pdf").string(), (dir / "objstm.pdf").string()});
    if (r.exit_code == 0) object_streams = testing::read_file(dir / "objstm.pdf");
  }
};

Files& files() {
  static Files f;
  return f;
}

void read_and_look_up(benchmark::State& state, const std::string& file) {
  if (file.empty()) {
    state.SkipWithError("qpdf could not write the file");
    return;
  }
  for (auto _ : state) {
    std::vector<std::string> warnings;
    auto chain = read_xref_chain(XrefReaderState{as_bytes(file)}, warnings);
    if (!chain) state.SkipWithError("unreadable");
    std::uint64_t sum = 0;
    for (std::uint32_t n = 0; n <= kObjects; ++n) sum += xref_lookup(chain->index, n, as_bytes(file)).offset;
    benchmark::DoNotOptimize(sum);
  }
}

// qpdf's time for the same file, measured in the same run, as a counter.
double qpdf_seconds(const std::filesystem::path& path) {
  const auto start = std::chrono::steady_clock::now();
  testing::run_peer({"qpdf", "--show-xref", path.string()});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ClassicTable(benchmark::State& state) {
  read_and_look_up(state, files().classic);
  state.counters["qpdf_seconds"] = qpdf_seconds(files().dir / "classic.pdf");
}
BENCHMARK(BM_ClassicTable)->Unit(benchmark::kMillisecond);

void BM_ObjectStreams(benchmark::State& state) {
  read_and_look_up(state, files().object_streams);
  state.counters["qpdf_seconds"] = qpdf_seconds(files().dir / "objstm.pdf");
}
BENCHMARK(BM_ObjectStreams)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN is in writer_bench.cpp: one per component bench binary.
