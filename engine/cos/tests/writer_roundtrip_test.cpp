// Files written by the writer read back by our own reader and by qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/cos/document.h"
#include "engine/cos/document/open.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/tests/writer_fixtures.h"
#include "engine/cos/writer/save.h"
#include "engine/cos/writer/write_document.h"

namespace pdfdrell::cos {
namespace {

using writer_testing::text_of;

Expected<Document, CosError> open_bytes(const ByteVector& bytes) {
  return open_document(std::make_shared<const ByteVector>(bytes), Credential::none());
}

Expected<Document, CosError> open_text(const std::string& text) {
  return open_bytes(ByteVector(text.begin(), text.end()));
}

int qpdf_check(const std::string& path) {
  return testing::run_peer({"qpdf", "--check", path}).exit_code;
}

std::string qpdf_npages(const std::string& path) {
  auto r = testing::run_peer({"qpdf", "--show-npages", path});
  return r.exit_code == 0 ? r.out : std::string();
}

TEST(WriterRoundTrip, RewritingARewrittenFileGivesTheSameBytes) {
  // The second rewrite meets objects already numbered in walk order and an
  // /ID already present, so nothing may change: every value survived
  // writing and reading exactly.
  testing::PdfBuilder b;
  b.object(4, "<< /Type /Catalog /Pages 9 0 R /Names << /X [(a\\)b) <00FF> 1.25 -0.5 /N#20x] >> >>");
  b.object(9, "<< /Type /Pages /Kids [12 0 R] /Count 1 >>");
  b.object(12, "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 612 792] /Contents 13 0 R >>");
  b.stream(13, "/Filter /ASCIIHexDecode", "30203020>");
  b.object(15, "<< /Title (t) /CreationDate (D:2020) >>");
  b.trailer("/Root 4 0 R /Info 15 0 R");
  for (bool object_streams : {false, true}) {
    SCOPED_TRACE(object_streams);
    auto opened = open_text(b.build());
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    SaveOptions options;
    options.object_streams = object_streams;
    auto first = write_document(*opened, options);
    ASSERT_TRUE(first.has_value());
    auto reopened = open_bytes(*first);
    ASSERT_TRUE(reopened.has_value()) << reopened.error().message();
    EXPECT_TRUE(reopened->warnings->empty()) << reopened->warnings->front();
    auto second = write_document(*reopened, options);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(text_of(*first), text_of(*second));
  }
}

TEST(WriterRoundTrip, IncrementalSavesChainAndReopen) {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.trailer("/Root 1 0 R");
  for (bool stream_section : {false, true}) {
    SCOPED_TRACE(stream_section);
    // A file whose newest section is a stream: rewrite it with object streams.
    ByteVector file;
    {
      auto base = open_text(b.build());
      ASSERT_TRUE(base.has_value());
      SaveOptions options;
      options.object_streams = stream_section;
      auto written = write_document(*base, options);
      ASSERT_TRUE(written.has_value());
      file = *written;
    }
    ByteVector saved = file;
    for (int round = 0; round < 3; ++round) {
      auto d = open_bytes(saved);
      ASSERT_TRUE(d.has_value()) << d.error().message();
      const std::uint32_t annot = d->add_object(Dictionary{{names::Type, Object(names::Annot)},
                                                           {"Round", Object(round)}});
      auto page = load_object(*d, 3, 0);
      ASSERT_TRUE(page.has_value() && (*page)->is_dictionary());
      Object changed = **page;
      Array annots;
      if (const Array* old = changed.dictionary().find_array(names::Annots)) annots = *old;
      annots.push_back(Object(ObjectId{annot, 0}));
      changed.dictionary().set(names::Annots, Object(std::move(annots)));
      d->set_object(3, 0, std::move(changed));
      SaveOptions options;
      options.mod_date = "D:20240101000000Z";
      auto next = save_document(*d, options);
      ASSERT_TRUE(next.has_value());
      ASSERT_GT(next->size(), saved.size());
      EXPECT_TRUE(std::equal(saved.begin(), saved.end(), next->begin()));
      EXPECT_EQ(text_of(*next).find("%PDF-", 1), std::string::npos) << "appended, not rewritten";
      saved = std::move(*next);
    }
    auto last = open_bytes(saved);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->revisions->size(), 4u);
    auto page = load_object(*last, 3, 0);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ((*page)->dictionary().find_array(names::Annots)->size(), 3u);
    writer_testing::expect_qpdf_accepts(saved);
  }
}

// A sample of real files: every second file of PDFium's set and every eighth
// of qpdf's, in name order.
std::vector<std::filesystem::path> sample_files() {
  std::vector<std::filesystem::path> all;
  const std::filesystem::path root = testing::testdata_dir();
  if (root.empty()) return all;
  std::vector<std::filesystem::path> qpdf_files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".pdf") continue;
    if (e.file_size() > (4u << 20)) continue;
    (e.path().string().find("/pdfium/") != std::string::npos ? all : qpdf_files).push_back(e.path());
  }
  std::sort(all.begin(), all.end());
  std::vector<std::filesystem::path> sample;
  for (std::size_t i = 0; i < all.size(); i += 2) sample.push_back(all[i]);
  std::sort(qpdf_files.begin(), qpdf_files.end());
  for (std::size_t i = 0; i < qpdf_files.size(); i += 8) sample.push_back(qpdf_files[i]);
  return sample;
}

// What qpdf accepts of an original, it accepts of our rewrite and of our
// incremental update, with the same page count; the update keeps the
// original bytes as its prefix.
TEST(WriterRoundTrip, RealFilesPassQpdfAfterRewriteAndUpdate) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf missing";
  const auto files = sample_files();
  if (files.empty()) GTEST_SKIP() << "no test data";
  testing::TempDir dir;
  int checked = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    if (qpdf_check(path.string()) != 0) continue;
    const std::string original = testing::read_file(path);
    auto d = open_text(original);
    if (!d) continue;
    const std::string pages = qpdf_npages(path.string());
    ++checked;
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(variant);
      SaveOptions options;
      options.object_streams = variant == 1;
      options.mod_date = "D:20240101000000Z";
      Expected<ByteVector, CosError> out =
          variant == 2 ? save_document(*d, options) : write_document(*d, options);
      ASSERT_TRUE(out.has_value()) << out.error().message();
      if (variant == 2 && !d->revisions->empty() && !needs_full_rewrite(*d)) {
        EXPECT_TRUE(text_of(*out).starts_with(original));
      }
      const std::string written = (dir / "out.pdf").string();
      testing::write_file(written, text_of(*out));
      auto check = testing::run_peer({"qpdf", "--check", written});
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_EQ(qpdf_npages(written), pages);
    }
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace pdfdrell::cos
