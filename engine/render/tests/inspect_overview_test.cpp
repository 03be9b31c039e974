#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/inspect/overview.h"
#include "engine/render/tests/inspect_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;

TEST(DocumentOverview, PagesVersionSizeAndStructure) {
  DocSpec spec;
  spec.pages = 3;
  spec.catalog = "/PageLabels << /Nums [0 << /S /A >>] >> /Outlines << /First 20 0 R >>";
  spec.objects = {{20, "<< /Title (Intro) /Dest [4 0 R /Fit] >>"}};
  const std::string pdf = testing::build_doc(spec);
  auto report = read_document_overview(testing::shared(pdf), std::nullopt);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->version, "1.7");
  EXPECT_EQ(report->file_size, pdf.size());
  ASSERT_EQ(report->pages.size(), 3u);
  EXPECT_EQ(report->pages[2].label, "C");
  EXPECT_EQ(report->pages[0].width, 612);
  ASSERT_EQ(report->outline.size(), 1u);
  EXPECT_EQ(report->outline[0].destination->page, 1u);
  EXPECT_TRUE(report->notes.empty());
}

TEST(DocumentOverview, ALoadFailureFallsBackToTheTolerantReadingWithoutANote) {
  DocSpec spec;
  spec.pages = 1;
  spec.catalog = "/Outlines << /First 20 0 R >>";
  spec.objects = {{20, "<< /Title (Kept) /Next 21 0 R >>"}, {21, "<< /Title [1 2 >>"}};
  auto report = read_document_overview(testing::shared(testing::build_doc(spec)), std::nullopt);
  ASSERT_TRUE(report) << report.error().message();
  ASSERT_GE(report->outline.size(), 1u);
  EXPECT_EQ(report->outline[0].title, "Kept");
  EXPECT_TRUE(report->notes.empty());
}

TEST(DocumentOverview, Errors) {
  auto garbage = read_document_overview(testing::shared("not a pdf at all"), std::nullopt);
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().kind(), OverviewError::Kind::Unreadable);
  EXPECT_TRUE(garbage.error().message().starts_with("the file is not a readable PDF: "));
}

// The shared files against pdfinfo: page count, version and the first page's crop box.
TEST(DocumentOverview, SharedFilesAgreeWithPdfinfo) {
  if (!pdfdrell::testing::peer_available("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  namespace fs = std::filesystem;
  const fs::path root = PDFDRELL_TESTDATA;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) GTEST_SKIP() << "no shared files";
  std::size_t compared = 0;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".pdf" || it->file_size() > (8u << 20)) continue;
    const fs::path file = it->path();
    auto info = pdfdrell::testing::run_peer({"timeout", "20", "pdfinfo", "-box", file.string()});
    // Only files pdfinfo reads without complaint.
    if (info.exit_code != 0 || !info.err.empty()) continue;
    auto report = read_document_overview(testing::shared(pdfdrell::testing::read_file(file)), std::nullopt);
    if (!report) continue;
    SCOPED_TRACE(file.string());
    const auto field = [&](std::string_view key) -> std::string {
      const std::size_t at = info.out.find("\n" + std::string(key));
      if (at == std::string::npos) return {};
      const std::size_t start = info.out.find_first_not_of(' ', at + key.size() + 1);
      return info.out.substr(start, info.out.find('\n', start) - start);
    };
    EXPECT_EQ(std::to_string(report->pages.size()), field("Pages:"));
    // Versions beyond those the program names read as 1.0, and a catalog's
    // /Version is the page interpreter's to honour or not.
    const std::string version = field("PDF version:");
    const std::string bytes = pdfdrell::testing::read_file(file);
    if (version.size() == 3 && version <= "1.7" && bytes.find("/Version") == std::string::npos) {
      EXPECT_EQ(report->version, version);
    }
    // A crop box reaching outside the media box is cut to it here, and one
    // without area keeps its own corner.
    float crop[4], media[4];
    if (std::sscanf(field("CropBox:").c_str(), "%f %f %f %f", &crop[0], &crop[1], &crop[2], &crop[3]) == 4 &&
        std::sscanf(field("MediaBox:").c_str(), "%f %f %f %f", &media[0], &media[1], &media[2], &media[3]) == 4 &&
        crop[0] >= media[0] && crop[1] >= media[1] && crop[2] <= media[2] && crop[3] <= media[3] &&
        crop[2] > crop[0] && crop[3] > crop[1]) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(report->pages[0].crop_box[k], crop[k], 0.01) << k;
    }
    ++compared;
  }
  EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace pdfdrell::render
