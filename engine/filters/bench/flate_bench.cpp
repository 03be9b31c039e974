// Flate decoding through the chain against zlib's own one-shot inflate into a
// buffer of the right size (the floor any decoder can reach), and beside
// `zlib-flate -uncompress` (qpdf's command-line inflater) on the same data in
// the same run. The ratio to the first is the overhead of growth, limits and
// the predictor stage; to the second, how we compare with a peer program.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/filters/chain.h"
#include "engine/filters/flate.h"
#include "tools/testing/bench_support.h"
#include "tools/testing/peer.h"

namespace {

using pdfdrell::ByteVector;
using namespace pdfdrell::filters;

// Text-like data: compresses about 4:1, like content streams.
const ByteVector& plain() {
  static const ByteVector data = [] {
    ByteVector d(32 << 20);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < d.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      d[i] = static_cast<std::uint8_t>("0123456789 .-BTETTfTdqQcmre\n"[(seed >> 24) % 28]);
    }
    return d;
  }();
  return data;
}

const ByteVector& compressed() {
  static const ByteVector data = flate_encode(plain());
  return data;
}

void BM_DecodeStreamFlate(benchmark::State& state) {
  const std::vector<FilterSpec> chain{{FilterKind::Flate}};
  (void)compressed();  // made once, outside the timing
  for (auto _ : state) {
    auto r = decode_stream(chain, compressed(), 1u << 30, std::nullopt, false, false);
    benchmark::DoNotOptimize(r->data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_DecodeStreamFlate)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressPeer(benchmark::State& state) {
  ByteVector out(plain().size());
  (void)compressed();
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(out.data(), &size, compressed().data(), compressed().size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_ZlibUncompressPeer)->Unit(benchmark::kMillisecond);

// The compressed data in a file, for the peer to read.
const std::filesystem::path& compressed_file() {
  static const pdfdrell::testing::TempDir dir;
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = dir / "plain.zlib";
    pdfdrell::testing::write_file(p, pdfdrell::as_chars(compressed()));
    return p;
  }();
  return path;
}

// zlib-flate reads standard input; the shell that feeds it the file adds
// about a millisecond to its start-up.
void BM_FlateDecodeBesideZlibFlate(benchmark::State& state) {
  if (!pdfdrell::testing::peer_available("zlib-flate")) {
    state.SkipWithError("zlib-flate is not installed");
    return;
  }
  const std::vector<FilterSpec> chain{{FilterKind::Flate}};
  const std::string command =
      "exec zlib-flate -uncompress < '" + compressed_file().string() + "' > /dev/null";
  pdfdrell::testing::time_beside_peer(
      state, "Flate decode 32 MiB beside zlib-flate",
      [&]() -> std::string {
        auto r = decode_stream(chain, compressed(), 1u << 30, std::nullopt, false, false);
        if (!r || r->data.size() != plain().size()) return "our decoding failed";
        benchmark::DoNotOptimize(r->data.data());
        return {};
      },
      {"sh", "-c", command});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_FlateDecodeBesideZlibFlate)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
