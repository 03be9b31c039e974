// The object model's whole-file work beside qpdf on the same files, in the
// same run:
//   - loading every object of a large file and decoding every stream
//     (qpdf --check, which also parses every object and decodes every stream);
//   - a full rewrite, read from disk and written to disk (qpdf IN OUT).
// Files, written at start into a temporary folder: a "large" file of 50,000
// pages with four objects each (page, Flate text content, annotation, form
// XObject without filter: 200,000 objects, about 48 MB) and a 2,000-page one
// made the same way, each as a classic cross-reference table and rewritten by
// qpdf with object streams and a cross-reference stream.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/bytes.h"
#include "engine/cos/decode_parms.h"
#include "engine/cos/document.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/open.h"
#include "engine/cos/stream_decode.h"
#include "engine/cos/writer/write_document.h"
#include "engine/filters/flate.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"
#include "tools/testing/bench_support.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::cos;

// What one operation may decode by default; each stream gets this much.
constexpr std::uint64_t kDefaultDecodeBudget = 268435456;
constexpr std::uint32_t kPagesPerNode = 100;

std::string page_content(std::uint32_t page) {
  std::string text = "BT /F1 11 Tf 14 TL 72 760 Td\n";
  for (int line = 0; line < 20; ++line)
    text += "(Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
            ": the quick brown fox jumps over the lazy dog) Tj T*\n";
  return text + "ET\n/X1 Do\n";
}

std::string form_content(std::uint32_t page) {
  std::string text = "q 0.5 w\n";
  for (std::uint32_t i = 0; i < 12; ++i)
    text += std::to_string(i * 8) + " " + std::to_string((page + i) % 100) + " 40 12 re S\n";
  return text + "Q\n";
}

// Pages in nodes of 100 under the root; every page has its own content,
// annotation and form.
std::string pages_file(std::uint32_t pages) {
  testing::PdfBuilder b;
  const std::uint32_t nodes = (pages + kPagesPerNode - 1) / kPagesPerNode;
  constexpr std::uint32_t first_node = 4;
  const std::uint32_t first_page = first_node + nodes;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string node_refs;
  for (std::uint32_t n = 0; n < nodes; ++n) {
    std::string kids;
    std::uint32_t count = 0;
    for (std::uint32_t page = n * kPagesPerNode; page < std::min(pages, (n + 1) * kPagesPerNode); ++page) {
      const std::uint32_t number = first_page + 4 * page;
      const std::string id = std::to_string(number);
      kids += id + " 0 R ";
      ++count;
      b.object(number, "<< /Type /Page /Parent " + std::to_string(first_node + n) + " 0 R /Contents " +
                           std::to_string(number + 1) + " 0 R /Annots [" + std::to_string(number + 2) +
                           " 0 R] /Resources << /XObject << /X1 " + std::to_string(number + 3) +
                           " 0 R >> /Font << /F1 3 0 R >> >> >>");
      const std::string content = page_content(page);
      const ByteVector packed = filters::flate_encode(as_bytes(content));
      b.stream(number + 1, "/Filter /FlateDecode", std::string(as_chars(packed)));
      b.object(number + 2, "<< /Type /Annot /Subtype /Text /Rect [72 700 92 720] /Contents (Note on page " +
                               std::to_string(page + 1) + ") /M (D:20240101120000Z) /P " + id + " 0 R >>");
      b.stream(number + 3, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]", form_content(page));
    }
    node_refs += std::to_string(first_node + n) + " 0 R ";
    b.object(first_node + n, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " +
                                 std::to_string(count) + " >>");
  }
  b.object(2, "<< /Type /Pages /Kids [" + node_refs + "] /Count " + std::to_string(pages) +
                  " /MediaBox [0 0 612 792] >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

struct Files {
  testing::TempDir dir;
  std::filesystem::path large = dir / "large-classic.pdf";
  std::filesystem::path large_objstm = dir / "large-objstm.pdf";
  std::filesystem::path pages = dir / "pages-classic.pdf";
  std::filesystem::path pages_objstm = dir / "pages-objstm.pdf";
  Files() {
    testing::write_file(large, pages_file(50000));
    testing::write_file(pages, pages_file(2000));
    for (auto [from, to] : {std::pair{large, large_objstm}, std::pair{pages, pages_objstm}})
      testing::run_peer({"qpdf", "--object-streams=generate", from.string(), to.string()});
  }
};

const Files& files() {
  static const Files f;
  return f;
}

// Every object loaded and every stream of the general filters decoded; the
// first failure is what went wrong.
std::string load_every_object(const std::filesystem::path& path) {
  auto document = open_document(testing::read_file_bytes(path), Credential::none());
  if (!document) return std::string(document.error().message());
  // A fork keeps the cache small however many objects the file holds.
  DocumentFork fork = document->fork();
  std::uint64_t decoded_bytes = 0;
  for (std::uint32_t number : document->object_numbers()) {
    const std::uint16_t generation = document->generation_of(number);
    auto loaded = load_object_cached(fork, number, generation);
    if (!loaded) return "object " + std::to_string(number) + ": " + std::string(loaded.error().message());
    const Stream* stream = (*loaded)->as_stream();
    if (!stream || !is_decodable_chain(*stream)) continue;
    const DecodingStream decoding = stream_for_decoding(fork.document, *stream);
    auto decoded = decode_stream_data(*decoding, kDefaultDecodeBudget);
    if (!decoded) return "stream " + std::to_string(number) + ": " + std::string(decoded.error().message());
    decoded_bytes += decoded->size();
  }
  benchmark::DoNotOptimize(decoded_bytes);
  return {};
}

void BM_LoadEveryObject_Classic(benchmark::State& state) {
  const auto& path = files().large;
  testing::time_beside_peer(state, "load every object, 200k objects, xref table",
                            [&] { return load_every_object(path); }, {"qpdf", "--check", path.string()});
}
BENCHMARK(BM_LoadEveryObject_Classic)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LoadEveryObject_ObjectStreams(benchmark::State& state) {
  const auto& path = files().large_objstm;
  testing::time_beside_peer(state, "load every object, 200k objects, object streams",
                            [&] { return load_every_object(path); }, {"qpdf", "--check", path.string()});
}
BENCHMARK(BM_LoadEveryObject_ObjectStreams)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Read from disk, opened, written whole and stored; qpdf keeps the input's
// kind of cross-reference data by default, and so do we here.
void full_rewrite(benchmark::State& state, const std::string& label, const std::filesystem::path& in,
                  bool object_streams) {
  testing::TempDir out;
  SaveOptions options;
  options.object_streams = object_streams;
  auto ours = [&]() -> std::string {
    auto document = open_document(testing::read_file_bytes(in), Credential::none());
    if (!document) return std::string(document.error().message());
    auto written = write_document(*document, options);
    if (!written) return std::string(written.error().message());
    testing::write_file(out / "ours.pdf", as_chars(*written));
    return {};
  };
  const testing::PeerResult peer =
      testing::time_beside_peer(state, label, ours, {"qpdf", in.string(), (out / "qpdf.pdf").string()});
  if (peer.exit_code != 0 && peer.exit_code != 3) return;
  // A fast writer of broken files would prove nothing: qpdf must find the
  // same pages in both outputs.
  const auto pages = [&](const char* name) {
    return testing::run_peer({"qpdf", "--show-npages", (out / name).string()}).out;
  };
  if (const std::string ours_pages = pages("ours.pdf"), qpdf_pages = pages("qpdf.pdf");
      ours_pages.empty() || ours_pages != qpdf_pages)
    state.SkipWithError(("qpdf counts " + ours_pages + " pages in our output, " + qpdf_pages +
                         " in its own")
                            .c_str());
}

void BM_FullRewrite_Pages_Classic(benchmark::State& state) {
  full_rewrite(state, "full rewrite, 2000 pages, xref table", files().pages, false);
}
BENCHMARK(BM_FullRewrite_Pages_Classic)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FullRewrite_Pages_ObjectStreams(benchmark::State& state) {
  full_rewrite(state, "full rewrite, 2000 pages, object streams", files().pages_objstm, true);
}
BENCHMARK(BM_FullRewrite_Pages_ObjectStreams)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FullRewrite_Large_Classic(benchmark::State& state) {
  full_rewrite(state, "full rewrite, 200k objects, xref table", files().large, false);
}
BENCHMARK(BM_FullRewrite_Large_Classic)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FullRewrite_Large_ObjectStreams(benchmark::State& state) {
  full_rewrite(state, "full rewrite, 200k objects, object streams", files().large_objstm, true);
}
BENCHMARK(BM_FullRewrite_Large_ObjectStreams)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
