// Opening a 2,000-page file and walking its page tree, beside
// `qpdf --show-npages` on the same file in the same run. Ours reads the file
// from disk, opens it and walks every page with its inherited attributes.
// Files, written at start into a temporary folder: pages under twenty
// intermediate nodes that hold the inherited Resources and MediaBox, each page
// with a Flate text content stream, as a classic cross-reference table, and
// the same file rewritten by qpdf with object streams and a cross-reference
// stream.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/bytes.h"
#include "engine/cos/document/open.h"
#include "engine/filters/flate.h"
#include "engine/page_tree/walker.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"
#include "tools/testing/bench_support.h"

namespace {

using namespace pdfdrell;

constexpr int kPages = 2000;
constexpr int kPagesPerNode = 100;

std::string page_content(int page) {
  std::string text = "BT /F1 11 Tf 14 TL 72 760 Td\n";
  for (int line = 0; line < 40; ++line)
    text += "(Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
            ": the quick brown fox jumps over the lazy dog) Tj T*\n";
  return text + "ET\n";
}

std::string pages_file() {
  testing::PdfBuilder b;
  constexpr int nodes = kPages / kPagesPerNode;
  constexpr std::uint32_t first_node = 4;
  constexpr std::uint32_t first_page = first_node + nodes;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string node_refs;
  for (int n = 0; n < nodes; ++n) {
    std::string kids;
    for (int k = 0; k < kPagesPerNode; ++k) {
      const int page = n * kPagesPerNode + k;
      const std::uint32_t number = first_page + 2 * static_cast<std::uint32_t>(page);
      kids += std::to_string(number) + " 0 R ";
      b.object(number, "<< /Type /Page /Parent " + std::to_string(first_node + n) +
                           " 0 R /Contents " + std::to_string(number + 1) + " 0 R >>");
      const std::string content = page_content(page);
      const ByteVector packed = filters::flate_encode(as_bytes(content));
      b.stream(number + 1, "/Filter /FlateDecode", std::string(as_chars(packed)));
    }
    node_refs += std::to_string(first_node + n) + " 0 R ";
    b.object(first_node + n, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " +
                                 std::to_string(kPagesPerNode) +
                                 " /Resources << /Font << /F1 3 0 R >> /ProcSet [/PDF /Text] >> >>");
  }
  b.object(2, "<< /Type /Pages /Kids [" + node_refs + "] /Count " + std::to_string(kPages) +
                  " /MediaBox [0 0 612 792] >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

struct Files {
  testing::TempDir dir;
  std::filesystem::path classic = dir / "pages-classic.pdf";
  std::filesystem::path object_streams = dir / "pages-objstm.pdf";
  Files() {
    testing::write_file(classic, pages_file());
    testing::run_peer({"qpdf", "--object-streams=generate", classic.string(), object_streams.string()});
  }
};

const Files& files() {
  static const Files f;
  return f;
}

void open_and_walk(benchmark::State& state, const std::string& label, const std::filesystem::path& path) {
  std::size_t pages = 0;
  auto ours = [&]() -> std::string {
    auto document = cos::open_document(testing::read_file_bytes(path), cos::Credential::none());
    if (!document) return std::string(document.error().message());
    pages = 0;
    page_tree::PageTreeWalker walker(*document);
    while (auto page = walker.next()) {
      benchmark::DoNotOptimize(page->dict);
      ++pages;
    }
    return {};
  };
  const testing::PeerResult peer =
      testing::time_beside_peer(state, label, ours, {"qpdf", "--show-npages", path.string()});
  if (peer.exit_code == 0 && peer.out != std::to_string(pages) + "\n")
    state.SkipWithError(("qpdf counts " + peer.out + " pages, we " + std::to_string(pages)).c_str());
}

void BM_OpenAndWalkPages_Classic(benchmark::State& state) {
  open_and_walk(state, "open + page walk, 2000 pages, xref table", files().classic);
}
BENCHMARK(BM_OpenAndWalkPages_Classic)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_OpenAndWalkPages_ObjectStreams(benchmark::State& state) {
  open_and_walk(state, "open + page walk, 2000 pages, object streams", files().object_streams);
}
BENCHMARK(BM_OpenAndWalkPages_ObjectStreams)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
