// Content-stream reading speed in MB/s: whole buffers through parse_content,
// and one operation at a time through the tokenizer, on generated page
// content of the usual mix (text, paths, colours, graphics state, marked
// content, an inline image now and then).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/bytes.h"
#include "engine/content/tokenizer.h"

namespace {

using namespace pdfdrell;

const ByteVector& page_content() {
  static const ByteVector data = [] {
    std::string s;
    std::uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    while (s.size() < (16u << 20)) {
      const std::uint32_t r = next();
      const std::string x = std::to_string((r >> 8) % 600) + "." + std::to_string(r % 100);
      const std::string y = std::to_string((r >> 4) % 800) + "." + std::to_string((r >> 16) % 10);
      switch (r % 8) {
        case 0:
        case 1:
          s += "BT /F1 11 Tf 1 0 0 1 " + x + " " + y + " Tm [(The quick brown) -250 (fox jumps) -120.5 "
               "(over the lazy dog)] TJ ET\n";
          break;
        case 2:
          s += "q 0.5 w 0 0.2 0.6 RG " + x + " " + y + " m " + y + " " + x + " l " + x + " " + x + " " +
               y + " " + y + " " + x + " " + y + " c h S Q\n";
          break;
        case 3:
          s += x + " " + y + " 120 14.4 re 0.9 g f\n";
          break;
        case 4:
          s += "/Span << /ActualText <FEFF00410042> /MCID " + std::to_string(r % 97) + " >> BDC (AB) Tj EMC\n";
          break;
        case 5:
          s += "q 1 0 0 1 " + x + " " + y + " cm /GS1 gs /Im1 Do Q\n";
          break;
        case 6:
          s += "BT /F2 9 Tf 12 TL (line one) ' (line two) ' <00410042004300440045> Tj ET\n";
          break;
        default:
          s += "q 8 0 0 8 " + x + " " + y + " cm BI /W 8 /H 8 /BPC 8 /CS /G ID " + std::string(64, 'x') +
               " EI Q\n";
          break;
      }
    }
    return ByteVector(s.begin(), s.end());
  }();
  return data;
}

void BM_ParseContent(benchmark::State& state) {
  const ByteVector& data = page_content();
  for (auto _ : state) {
    content::ParsedContent parsed = content::parse_content(data);
    benchmark::DoNotOptimize(parsed.operations.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ParseContent)->Unit(benchmark::kMillisecond);

void BM_TokenizeContent(benchmark::State& state) {
  const ByteVector& data = page_content();
  std::uint64_t operations = 0;
  for (auto _ : state) {
    content::ContentTokenizer tokenizer(data);
    while (std::optional<content::Operation> op = tokenizer.next()) {
      benchmark::DoNotOptimize(op->op.data());
      ++operations;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["operations/s"] =
      benchmark::Counter(static_cast<double>(operations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
