// The cross-reference reading checked against qpdf's view of the same files:
// files qpdf writes with object streams, linearisation and QDF, and the
// shared real-world files that qpdf reads without a warning.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "engine/cos/document/xref_chain.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::cos {
namespace {

namespace fs = std::filesystem;

}  // namespace

void PrintTo(const XrefEntry& e, std::ostream* os) {
  *os << "{kind " << static_cast<int>(e.kind) << ", generation " << e.generation << ", offset "
      << e.offset << ", stream " << e.stream_number << ", index " << e.index << "}";
}

namespace {

// qpdf --show-xref: "N/G: uncompressed; offset = X" or
// "N/G: compressed; stream = S, index = I". Nothing when qpdf warned: it
// then shows its own repair.
std::optional<std::map<std::uint32_t, XrefEntry>> qpdf_xref(const fs::path& file) {
  const auto result = testing::run_peer({"qpdf", "--password=", "--show-xref", file.string()});
  if (result.exit_code != 0 || !result.err.empty()) return std::nullopt;
  std::map<std::uint32_t, XrefEntry> out;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned long long n = 0, g = 0, a = 0, b = 0;
    if (std::sscanf(line.c_str(), "%llu/%llu: uncompressed; offset = %llu", &n, &g, &a) == 3) {
      out[static_cast<std::uint32_t>(n)] = XrefEntry::in_file(a, static_cast<std::uint16_t>(g));
    } else if (std::sscanf(line.c_str(), "%llu/%llu: compressed; stream = %llu, index = %llu", &n, &g,
                           &a, &b) == 4) {
      out[static_cast<std::uint32_t>(n)] =
          XrefEntry::in_object_stream(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
    }
  }
  return out;
}

std::uint64_t header_shift(std::string_view file) {
  const auto at = file.substr(0, 1024).find("%PDF-");
  return at == std::string_view::npos ? 0 : at;
}

// Our index agrees with qpdf on every object in use and lists no others.
void expect_same_as_qpdf(const fs::path& path, const std::map<std::uint32_t, XrefEntry>& theirs,
                         bool expect_lazy) {
  SCOPED_TRACE(path.string());
  const std::string file = testing::read_file(path);
  std::vector<std::string> warnings;
  auto chain = read_xref_chain(XrefReaderState{as_bytes(file), header_shift(file)}, warnings);
  EXPECT_TRUE(chain) << chain.error().message();
  if (!chain) return;
  if (expect_lazy) {
    EXPECT_TRUE(chain->index.as_lazy());
  }
  ASSERT_FALSE(theirs.empty());
  std::vector<std::uint32_t> their_numbers;
  for (const auto& [n, e] : theirs) {
    // qpdf lists an in-use row at offset 0 as it stands; it names no object.
    if (e.is_in_file() && e.offset == 0) {
      EXPECT_TRUE(xref_lookup(chain->index, n, as_bytes(file)).is_none()) << "object " << n;
      continue;
    }
    their_numbers.push_back(n);
    EXPECT_EQ(xref_lookup(chain->index, n, as_bytes(file)), e) << "object " << n;
  }
  EXPECT_EQ(xref_object_numbers(chain->index, as_bytes(file)), their_numbers);
}

std::string sample_file() {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  b.stream(4, "", "0 0 m 100 100 l S");
  b.object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>");
  b.stream(6, "", "10 10 m 50 50 l S");
  b.object(7, "<< /Type /Outlines /Count 0 >>");
  b.object(8, "<< /Title (sample) >>");
  b.trailer("/Root 1 0 R /Info 8 0 R");
  return b.build();
}

TEST(XrefPeer, FilesWrittenByQpdf) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  testing::TempDir dir;
  const fs::path in = dir / "in.pdf";
  testing::write_file(in, sample_file());
  expect_same_as_qpdf(in, qpdf_xref(in).value(), true);
  const std::vector<std::pair<const char*, std::vector<std::string>>> variants = {
      {"objstm.pdf", {"--object-streams=generate"}},
      {"linearized.pdf", {"--linearize"}},
      {"linearized-objstm.pdf", {"--linearize", "--object-streams=generate"}},
      {"qdf.pdf", {"--qdf", "--object-streams=generate"}},
      {"updated.pdf", {}},
  };
  for (const auto& [name, options] : variants) {
    const fs::path out = dir / name;
    if (std::string(name) == "updated.pdf") {
      // An incremental update on top of a cross-reference stream file.
      // qpdf renumbers: the update names the root qpdf wrote.
      const std::string base = testing::read_file(dir / "objstm.pdf");
      const auto root_at = base.find("/Root ");
      ASSERT_NE(root_at, std::string::npos);
      const std::string root = base.substr(root_at, base.find(" R", root_at) + 2 - root_at);
      testing::write_file(out, testing::append_update(base, {{3, "<< /Title (changed) >>"}, {40, "(new)"}},
                                                      root));
    } else {
      std::vector<std::string> argv = {"qpdf"};
      argv.insert(argv.end(), options.begin(), options.end());
      argv.push_back(in.string());
      argv.push_back(out.string());
      const auto r = testing::run_peer(argv);
      ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    auto theirs = qpdf_xref(out);
    ASSERT_TRUE(theirs) << name;
    expect_same_as_qpdf(out, *theirs, true);
  }
}

// Every shared test file that qpdf checks without a warning.
TEST(XrefPeer, SharedFilesQpdfReadsCleanly) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const fs::path root = testing::testdata_dir();
  if (root.empty()) GTEST_SKIP() << "no shared test files";
  // Files qpdf reads in its own way where ours refuses the chain on purpose
  // (the opening then rebuilds the index from object headers).
  const std::map<std::string, const char*> refused = {
      {"bad-xref.pdf", "table rows followed by words are not rows"},
  };
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
    if (entry.file_size() > (4u << 20)) continue;
    const auto theirs = qpdf_xref(entry.path());
    if (!theirs || theirs->empty()) continue;
    if (refused.contains(entry.path().filename().string())) {
      const std::string file = testing::read_file(entry.path());
      std::vector<std::string> warnings;
      EXPECT_FALSE(read_xref_chain(XrefReaderState{as_bytes(file), header_shift(file)}, warnings))
          << entry.path();
      continue;
    }
    expect_same_as_qpdf(entry.path(), *theirs, false);
    ++compared;
  }
  std::printf("compared %d files with qpdf\n", compared);
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace pdfdrell::cos
