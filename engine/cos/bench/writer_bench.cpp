// Full rewrites against `qpdf in out` on the same files, in the same run.
// Workloads: a generated file of many small pages (object count dominates)
// and the largest shared test file (stream bytes dominate).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/cos/document.h"
#include "engine/cos/document/open.h"
#include "engine/cos/names.h"
#include "engine/cos/writer/write_document.h"
#include "tools/testing/peer.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::cos;

// 20000 pages, each with a content stream, an annotation and a shared font:
// about 60000 objects.
const ByteVector& generated_file() {
  static const ByteVector bytes = [] {
    Document d = Document::create();
    const std::uint32_t font = d.add_object(Dictionary{{names::Type, Object(Name("Font"))},
                                                       {"Subtype", Object(Name("Type1"))},
                                                       {"BaseFont", Object(Name("Helvetica"))}});
    Array kids;
    for (int i = 0; i < 20000; ++i) {
      const std::string text = "BT /F1 12 Tf 72 720 Td (page " + std::to_string(i) + ") Tj ET";
      const std::uint32_t c = d.next_object_number();
      d.set_object(c, 0, Object(Stream::make(Dictionary{}, ByteVector(text.begin(), text.end()))));
      const std::uint32_t annot = d.add_object(Dictionary{{names::Type, Object(names::Annot)},
                                                          {"Rect", Object(Array{0, 0, 10.5, 10.25})},
                                                          {"Contents", Object::new_string("note")}});
      const std::uint32_t page = d.add_object(Dictionary{
          {names::Type, Object(names::Page)},
          {names::Parent, Object(ObjectId{1, 0})},
          {names::MediaBox, Object(Array{0, 0, 612, 792})},
          {names::Contents, Object(ObjectId{c, 0})},
          {"Resources", Object(Dictionary{{"Font", Object(Dictionary{{"F1", Object(ObjectId{font, 0})}})}})},
          {"Annots", Object(Array{Object(ObjectId{annot, 0})})}});
      kids.push_back(Object(ObjectId{page, 0}));
    }
    d.set_object(1, 0, Object(Dictionary{{names::Type, Object(names::Pages)},
                                         {names::Kids, Object(std::move(kids))},
                                         {names::Count, Object(20000)}}));
    return *write_document(d, {});
  }();
  return bytes;
}

ByteVector read_bytes(const std::filesystem::path& path) {
  const std::string text = testing::read_file(path);
  return ByteVector(text.begin(), text.end());
}

// Seconds for one `qpdf in out` run on the bytes.
double qpdf_seconds(const ByteVector& bytes) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", as_chars(bytes));
  const auto start = std::chrono::steady_clock::now();
  testing::run_peer({"qpdf", (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void rewrite(benchmark::State& state, const ByteVector& bytes, bool object_streams) {
  SaveOptions options;
  options.object_streams = object_streams;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto d = open_document(std::make_shared<const ByteVector>(bytes), Credential::none());
    auto out = write_document(*d, options);
    benchmark::DoNotOptimize(out);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (testing::peer_available("qpdf") && state.iterations() > 0) {
    const double ours = total / static_cast<double>(state.iterations());
    state.counters["qpdf_over_ours"] = qpdf_seconds(bytes) / ours;
  }
}

void BM_RewriteGeneratedPages(benchmark::State& state) {
  rewrite(state, generated_file(), state.range(0) != 0);
}
BENCHMARK(BM_RewriteGeneratedPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RewriteImageStreams(benchmark::State& state) {
  static const ByteVector bytes =
      read_bytes(std::filesystem::path(PDFDRELL_TESTDATA) / "qpdf/qpdf/qtest/qpdf/image-streams.pdf");
  if (bytes.empty()) {
    state.SkipWithError("test data missing");
    return;
  }
  rewrite(state, bytes, false);
}
BENCHMARK(BM_RewriteImageStreams)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
