// The cost of a document copy (the undo snapshot and working copy of every
// batch) for files of 10 to 10,000 pages: opened from the file, and after a
// batch changed one page. A copy shares the file's bytes, the caches and
// every object, so its time must stay flat as the file grows. No peer tool
// makes in-memory copies, so no ratio is printed; the flatness across the
// sizes is the result to read.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/engine/object_updates.h"
#include "tools/testing/pdf_builder.h"

namespace {

using namespace pdfdrell;

std::shared_ptr<const ByteVector> pages_file(int pages) {
  const std::string text = testing::text_pages_pdf(pages);
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

const cos::Document& opened(int pages) {
  static std::map<int, cos::Document> documents;
  auto it = documents.find(pages);
  if (it == documents.end()) {
    auto d = cos::open_document(pages_file(pages), cos::Credential::none());
    // Load every page as a session's walks would, filling the shared caches.
    for (std::uint32_t n : d->object_numbers()) (void)cos::load_object_or_null(*d, n, 0);
    it = documents.emplace(pages, std::move(*d)).first;
  }
  return it->second;
}

void BM_CopyOpenedDocument(benchmark::State& state) {
  const cos::Document& source = opened(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cos::Document copy = source.clone();
    benchmark::DoNotOptimize(copy);
  }
  state.counters["file_bytes"] = static_cast<double>(source.file().size());
}
BENCHMARK(BM_CopyOpenedDocument)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_CopyAfterOneEdit(benchmark::State& state) {
  cos::Document edited = opened(static_cast<int>(state.range(0))).clone();
  engine::update_object(edited, 4, 0,
                        cos::Object(cos::Dictionary{{"Type", cos::Object::new_name("Page")}}));
  for (auto _ : state) {
    cos::Document copy = edited.clone();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyAfterOneEdit)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
