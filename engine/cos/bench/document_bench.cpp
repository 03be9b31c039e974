// Opening a 2,000-page file, and opening it and loading every object, against
// qpdf on the same file in the same run (qpdf --show-npages for the opening,
// qpdf --check, which reads every object, for the whole load). Files: 2,000
// pages with a content stream each, written as a classic table, and the same
// rewritten by qpdf with object streams. The main function is the one of
// xref_bench.cpp in this binary.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::cos;

constexpr int kPages = 2000;

struct PageFiles {
  testing::TempDir dir;
  std::shared_ptr<const ByteVector> classic;
  std::shared_ptr<const ByteVector> object_streams;

  PageFiles() {
    testing::PdfBuilder b;
    std::string kids;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "BT /F1 12 Tf 72 720 Td (A line of page text) Tj ET\n";
    for (int i = 0; i < kPages; ++i) {
      const auto page = static_cast<std::uint32_t>(4 + 2 * i);
      kids += std::to_string(page) + " 0 R ";
      b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                     "<< /F1 3 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
      b.stream(page + 1, "", text);
    }
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>")
        .object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
        .trailer("/Root 1 0 R");
    const std::string text_file = b.build();
    classic = std::make_shared<const ByteVector>(text_file.begin(), text_file.end());
    testing::write_file(dir / "pages.pdf", text_file);
    auto r = testing::run_peer({"qpdf", "--object-streams=generate", (dir / "pages.pdf").string(),
                                (dir / "pages-objstm.pdf").string()});
    if (r.exit_code == 0) {
      const std::string s = testing::read_file(dir / "pages-objstm.pdf");
      object_streams = std::make_shared<const ByteVector>(s.begin(), s.end());
    }
  }
};

PageFiles& page_files() {
  static PageFiles f;
  return f;
}

double qpdf_seconds(std::vector<std::string> argv) {
  const auto start = std::chrono::steady_clock::now();
  testing::run_peer(argv);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void open_and_maybe_load(benchmark::State& state, const std::shared_ptr<const ByteVector>& file,
                         bool load_all) {
  if (!file) {
    state.SkipWithError("qpdf could not write the file");
    return;
  }
  for (auto _ : state) {
    auto document = open_document(file, Credential::none());
    if (!document) {
      state.SkipWithError("the file did not open");
      return;
    }
    if (load_all) {
      for (std::uint32_t n : document->object_numbers())
        benchmark::DoNotOptimize(load_object_or_null(*document, n, document->generation_of(n)));
    }
  }
}

void BM_OpenPages(benchmark::State& state) {
  open_and_maybe_load(state, page_files().classic, false);
  state.counters["qpdf_seconds"] =
      qpdf_seconds({"qpdf", "--show-npages", (page_files().dir / "pages.pdf").string()});
}
BENCHMARK(BM_OpenPages)->Unit(benchmark::kMillisecond);

void BM_OpenPagesObjectStreams(benchmark::State& state) {
  open_and_maybe_load(state, page_files().object_streams, false);
  state.counters["qpdf_seconds"] =
      qpdf_seconds({"qpdf", "--show-npages", (page_files().dir / "pages-objstm.pdf").string()});
}
BENCHMARK(BM_OpenPagesObjectStreams)->Unit(benchmark::kMillisecond);

void BM_LoadEveryObject(benchmark::State& state) {
  open_and_maybe_load(state, page_files().classic, true);
  state.counters["qpdf_seconds"] =
      qpdf_seconds({"qpdf", "--check", (page_files().dir / "pages.pdf").string()});
}
BENCHMARK(BM_LoadEveryObject)->Unit(benchmark::kMillisecond);

void BM_LoadEveryObjectObjectStreams(benchmark::State& state) {
  open_and_maybe_load(state, page_files().object_streams, true);
  state.counters["qpdf_seconds"] =
      qpdf_seconds({"qpdf", "--check", (page_files().dir / "pages-objstm.pdf").string()});
}
BENCHMARK(BM_LoadEveryObjectObjectStreams)->Unit(benchmark::kMillisecond);

}  // namespace
