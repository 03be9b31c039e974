#include "engine/engine/bookmarks.h"

#include <gtest/gtest.h>

#include "engine/engine/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::engine {
namespace {

// Pages 3, 4, 5, 6 (indexes 0 to 3); outline entries from object 20 on.
std::string outlined(const std::vector<std::string>& entries, std::string_view catalog_extra = "",
                     std::string_view extra_object = "") {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R " + std::string(catalog_extra) + " >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
  for (int i = 3; i <= 6; ++i) b.object(i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(10, "<< /Type /Outlines /First 20 0 R >>");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string next = i + 1 < entries.size() ? " /Next " + std::to_string(21 + i) + " 0 R" : "";
    b.object(static_cast<std::uint32_t>(20 + i), "<< /Parent 10 0 R " + entries[i] + next + " >>");
  }
  if (!extra_object.empty()) b.object(40, extra_object);
  b.trailer("/Root 1 0 R");
  return b.build();
}

TEST(TopLevelBookmarks, ByPageFirstPerPage) {
  const cos::Document d = testing::open_text(outlined({
      "/Title (A) /Dest [5 0 R /Fit]",
      "/Title (B) /A << /S /GoTo /D [4 0 R /XYZ 0 0 0] >>",
      "/Title (C) /Dest [5 0 R /Fit]",
      "/Dest [3 0 R /Fit]",                  // no title
      "/Title (D) /Dest [99 0 R /Fit]",      // no such page
      "/Title (E) /A << /S /URI /URI (x) >>",
      "/Title (F) /Dest /Named",
      "/Title (G) /Dest (tree)",
  }, "/Dests << /Named [6 0 R /Fit] >> /Names << /Dests 40 0 R >>",
      "<< /Names [(other) [3 0 R /Fit] (tree) << /D [3 0 R /Fit] >>] >>"));
  const auto marks = top_level_bookmarks(d);
  EXPECT_EQ(marks, (std::vector<TopLevelBookmark>{{0, "G"}, {1, "B"}, {2, "A"}, {3, "F"}}));
}

TEST(TopLevelBookmarks, LoopingOutlineEnds) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(10, "<< /First 20 0 R >>");
  b.object(20, "<< /Title (A) /Dest [3 0 R /Fit] /Next 21 0 R >>");
  b.object(21, "<< /Title (B) /Dest [3 0 R /Fit] /Next 20 0 R >>");
  b.trailer("/Root 1 0 R");
  const auto marks = top_level_bookmarks(testing::open_text(b.build()));
  EXPECT_EQ(marks, (std::vector<TopLevelBookmark>{{0, "A"}}));
  EXPECT_TRUE(top_level_bookmarks(testing::open_text(testing::pages_pdf(1))).empty());
}

}  // namespace
}  // namespace pdfdrell::engine
