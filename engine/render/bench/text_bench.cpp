// The text of every page of a large text document, read by opening the
// document and extracting page after page on one thread, beside pdftotext
// doing the same on the same file in the same run (its process start-up
// included; the summary's net ratio leaves the start-up out).
//
//   PDFDRELL_TEXT_BENCH_FILE=some.pdf pdfdrell_render_bench --benchmark_filter=Text
//   (default: qpdf's deterministic-id-in.pdf from the shared test data, 18,000 words)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/render_document.h"
#include "tools/testing/bench_support.h"

namespace pdfdrell::render {
namespace {

std::filesystem::path text_subject() {
  if (const char* file = std::getenv("PDFDRELL_TEXT_BENCH_FILE")) return file;
  return std::filesystem::path(PDFDRELL_TESTDATA) / "qpdf/qpdf/qtest/qpdf/deterministic-id-in.pdf";
}

void BM_TextOfAllPages(benchmark::State& state) {
  const auto path = text_subject();
  const auto bytes = pdfdrell::testing::read_file_bytes(path);
  if (bytes->empty()) {
    state.SkipWithError(("cannot read " + path.string()).c_str());
    return;
  }
  std::size_t glyphs = 0;
  pdfdrell::testing::time_beside_peer(
      state, "text of all pages vs pdftotext: " + path.filename().string(),
      [&]() -> std::string {
        RenderDocument doc = RenderDocument::open(bytes, {});
        if (!doc.parsed()) return "the document could not be parsed";
        glyphs = 0;
        for (std::size_t page = 0; page < doc.page_count(); ++page) {
          auto text = doc.visit_page_text(page);
          if (!text) return text.error();
          glyphs += text->glyphs.size();
          benchmark::DoNotOptimize(text->glyphs.data());
        }
        return {};
      },
      {"pdftotext", "-raw", "-q", path.string(), "/dev/null"});
  state.counters["glyphs"] = static_cast<double>(glyphs);
}

BENCHMARK(BM_TextOfAllPages)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace pdfdrell::render
