// The inspection over the shared real-world files, checked against the peers:
// the page walk against qpdf's, encryption against pdfinfo's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/inspect/context.h"
#include "engine/render/inspect/object_source.h"
#include "engine/render/tests/inspect_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

namespace fs = std::filesystem;
using pdfdrell::testing::peer_available;
using pdfdrell::testing::read_file;
using pdfdrell::testing::run_peer;

std::vector<fs::path> shared_pdfs() {
  std::vector<fs::path> files;
  const fs::path root = PDFDRELL_TESTDATA;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".pdf" && it->file_size() <= (16u << 20)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The pages qpdf finds by walking the tree, when it walks it without a
// warning (--show-npages only repeats the root's /Count, which several of the
// shared files get wrong on purpose).
std::optional<std::size_t> qpdf_page_count(const fs::path& file) {
  auto q = run_peer({"timeout", "20", "qpdf", "--show-pages", file.string()});
  if (q.exit_code != 0) return std::nullopt;
  std::size_t pages = 0;
  for (std::size_t at = 0; (at = q.out.find("page ", at)) != std::string::npos; at += 5) {
    if (at == 0 || q.out[at - 1] == '\n') ++pages;
  }
  return pages;
}

std::optional<bool> pdfinfo_encrypted(const fs::path& file) {
  // pdfinfo loops on a few of the damaged files: give it a time limit.
  auto p = run_peer({"timeout", "20", "pdfinfo", file.string()});
  if (p.exit_code != 0) return std::nullopt;
  const std::size_t at = p.out.find("\nEncrypted:");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t value = p.out.find_first_not_of(' ', at + 11);
  return p.out.compare(value, 3, "yes") == 0;
}

TEST(InspectRealFiles, PageWalkAndEncryptionAgreeWithPeers) {
  if (!peer_available("qpdf") || !peer_available("pdfinfo")) GTEST_SKIP() << "peers missing";
  const auto files = shared_pdfs();
  if (files.empty()) GTEST_SKIP() << "no shared test files";
  std::size_t compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = read_file(file);
    auto source = open_for_inspection(testing::shared(bytes), std::nullopt);
    if (!source) continue;
    InspectContext context(**source);
    if (auto expected = qpdf_page_count(file)) {
      EXPECT_EQ(context.pages.size(), *expected);
      ++compared;
    }
    if (auto encrypted = pdfinfo_encrypted(file)) {
      EXPECT_EQ((*source)->is_encrypted(), *encrypted);
    }
  }
  EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace pdfdrell::render
