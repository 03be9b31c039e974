// The inspection over the shared real-world files, checked against the peers:
// the page walk against qpdf's, encryption against pdfinfo's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/inspect/annotations.h"
#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/report.h"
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

// The distinct names of the files pdfdetach lists ("N: name" lines). It
// lists an annotation shared by several pages once per page; the report
// reads it once, so distinct names are compared.
std::optional<std::set<std::string>> pdfdetach_names(const fs::path& file) {
  auto p = run_peer({"timeout", "20", "pdfdetach", "-list", file.string()});
  if (p.exit_code != 0 || !p.err.empty()) return std::nullopt;
  std::set<std::string> names;
  std::size_t line_start = p.out.find('\n');
  while (line_start != std::string::npos && line_start + 1 < p.out.size()) {
    const std::size_t end = p.out.find('\n', line_start + 1);
    const std::string line = p.out.substr(line_start + 1, end - line_start - 1);
    // The report trims NULs from the ends of names (one file ends a UTF-16LE
    // name with half a unit that pdfdetach prints as it is).
    if (auto colon = line.find(": "); colon != std::string::npos) {
      std::string name = line.substr(colon + 2);
      while (!name.empty() && name.back() == '\0') name.pop_back();
      names.insert(name);
    }
    line_start = end;
  }
  return names;
}

TEST(InspectRealFiles, AttachmentsAgreeWithPdfdetach) {
  if (!peer_available("pdfdetach")) GTEST_SKIP() << "pdfdetach missing";
  std::size_t with_files = 0;
  for (const fs::path& file : shared_pdfs()) {
    SCOPED_TRACE(file.string());
    const auto bytes = testing::shared(read_file(file));
    auto source = open_for_inspection(bytes, std::nullopt);
    if (!source) continue;
    auto expected = pdfdetach_names(file);
    if (!expected) continue;
    InspectContext context(**source);
    DocumentReport report;
    std::uint64_t budget = 16777216;
    inspect_annotations(context, report, budget);
    if (auto catalog = (*source)->catalog()) {
      if (const cos::Object* names = (*catalog)->find("Names")) {
        if (const cos::Dictionary* d = dictionary_of(context, *names)) {
          list_attachments(context, *d, report.attachments, budget);
        }
      }
    }
    std::set<std::string> names;
    for (const AttachmentRecord& record : report.attachments) names.insert(record.name);
    EXPECT_EQ(names, *expected);
    if (!expected->empty()) ++with_files;
    // Every listed embedded file reads back.
    for (const AttachmentRecord& record : report.attachments) {
      SCOPED_TRACE(record.name);
      if (record.size) {
        EXPECT_TRUE(read_attachment(bytes, std::nullopt, record));
      }
    }
  }
  EXPECT_GT(with_files, 0u);
}

}  // namespace
}  // namespace pdfdrell::render
