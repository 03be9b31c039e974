#include "engine/cos/writer/save.h"

#include <gtest/gtest.h>

#include "engine/cos/document.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/cos/serialize.h"
#include "engine/cos/tests/writer_fixtures.h"

namespace pdfdrell::cos {
namespace {

using writer_testing::document_over_built;
using writer_testing::expect_qpdf_accepts;
using writer_testing::last_startxref_value;
using writer_testing::text_of;

struct Built {
  testing::PdfBuilder builder;
  std::string file;
};

Built two_page_file() {
  Built b;
  b.builder.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.builder.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.builder.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.builder.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.builder.object(5, "<< /Producer (hand) >>");
  b.builder.trailer("/Root 1 0 R /Info 5 0 R");
  b.file = b.builder.build();
  return b;
}

std::string update_of(const ByteVector& saved, const std::string& original) {
  const std::string text = text_of(saved);
  EXPECT_TRUE(text.starts_with(original)) << "the original bytes must stay a prefix";
  return text.substr(std::min(text.size(), original.size()));
}

TEST(Save, UnchangedDocumentAppendsAnEmptyTableUpdate) {
  Built b = two_page_file();
  Document d = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  auto saved = save_document(d, {});
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  const std::string update = update_of(*saved, b.file);
  EXPECT_TRUE(update.starts_with("xref\n0 0\ntrailer\n<<")) << update;
  EXPECT_NE(update.find("/Prev " + std::to_string(last_startxref_value(b.file))), std::string::npos);
  EXPECT_NE(update.find("/ID [<"), std::string::npos);  // the file had none
  expect_qpdf_accepts(*saved);
}

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  return o ? *o : Object();
}

TEST(Save, ChangedAddedAndDeletedObjectsGoIntoTheUpdate) {
  Built b = two_page_file();
  Document d = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  const std::uint32_t annot = d.add_object(parse("<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] >>").dictionary());
  ASSERT_EQ(annot, 6u);
  d.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>"));
  d.set_object(4, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >>"));
  d.delete_object(5, 0);
  d.trailer.remove(names::Info);
  auto saved = save_document(d, {});
  ASSERT_TRUE(saved.has_value());
  const std::string update = update_of(*saved, b.file);
  const std::size_t xref = update.find("xref\n3 4\n");
  ASSERT_NE(xref, std::string::npos) << update;
  // Rows of 3, 4, 5 and 6 follow the header; 5 is free with the next generation.
  EXPECT_EQ(update.substr(xref + 9 + 2 * 20, 20), "0000000000 00001 f \n");
  EXPECT_NE(update.find("4 0 obj\n<</Type /Page/Parent 2 0 R/MediaBox [0 0 612 792]/Rotate 90>>\nendobj\n"),
            std::string::npos);
  EXPECT_EQ(update.find("5 0 obj"), std::string::npos);
  EXPECT_NE(update.find("/Size 7"), std::string::npos);
  std::string npages;
  expect_qpdf_accepts(*saved, &npages);
  if (testing::peer_available("qpdf")) {
    EXPECT_EQ(npages, "2\n");
  }
}

TEST(Save, PruningLeavesOutNewObjectsNothingReaches) {
  for (bool prune : {false, true}) {
    SCOPED_TRACE(prune);
    Built b = two_page_file();
    Document d = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
    const std::uint32_t kept = d.add_object(parse("<< /Kept true >>").dictionary());
    const std::uint32_t chained = d.add_object(parse("<< /Chained true >>").dictionary());
    d.set_object(kept, 0, parse("<< /Kept true /Next 7 0 R >>"));
    const std::uint32_t lost = d.add_object(parse("<< /Type /Annot /Lost true >>").dictionary());
    ASSERT_EQ(lost, 8u);
    d.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Extra 6 0 R >>"));
    SaveOptions options;
    options.prune_new_objects = prune;
    auto saved = save_document(d, options);
    ASSERT_TRUE(saved.has_value());
    const std::string update = update_of(*saved, b.file);
    EXPECT_NE(update.find("/Chained true"), std::string::npos);
    EXPECT_EQ(update.find("/Lost true") == std::string::npos, prune);
    if (prune) {
      EXPECT_NE(update.find("0000000000 00000 f \n"), std::string::npos) << update;
    }
    (void)chained;
    expect_qpdf_accepts(*saved);
  }
}

TEST(Save, LineFeedOnlyWhenTheFileLacksALineEnd) {
  struct Case {
    std::string_view ending;
    bool line_feed_added;
  };
  const Case kCases[] = {{"", true}, {"\r\n", false}, {"\n", false}, {"\r", false}};
  for (const Case& c : kCases) {
    Built b = two_page_file();
    std::string file = b.file.substr(0, b.file.rfind("%%EOF") + 5) + std::string(c.ending);
    Document d = document_over_built(b.builder, file, {1, 2, 3, 4, 5});
    auto saved = save_document(d, {});
    ASSERT_TRUE(saved.has_value());
    const std::string update = update_of(*saved, file);
    EXPECT_EQ(update.starts_with("\nxref\n"), c.line_feed_added) << update;
  }
}

TEST(Save, StreamSectionWhenTheNewestRevisionIsAStream) {
  Built b = two_page_file();
  Document d = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  d.revisions = std::make_shared<const std::vector<XrefRevision>>(
      std::vector<XrefRevision>{{last_startxref_value(b.file), true, false}});
  d.set_object(4, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >>"));
  auto saved = save_document(d, {});
  ASSERT_TRUE(saved.has_value());
  const std::string update = update_of(*saved, b.file);
  // S = 6: the stream is numbered 6, Size 7, and it lists no entry 0.
  EXPECT_NE(update.find("6 0 obj\n<<"), std::string::npos) << update;
  EXPECT_NE(update.find("/Size 7"), std::string::npos);
  EXPECT_NE(update.find("/Index [4 1 6 1]"), std::string::npos);
  expect_qpdf_accepts(*saved);
}

TEST(Save, OffsetsCountFromAShiftedHeader) {
  Built b = two_page_file();
  Document d = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  d.header_shift = 100;
  d.revisions = std::make_shared<const std::vector<XrefRevision>>(
      std::vector<XrefRevision>{{last_startxref_value(b.file), false, true}});
  auto saved = save_document(d, {});
  ASSERT_TRUE(saved.has_value());
  const std::string text = text_of(*saved);
  const std::size_t xref = text.rfind("\nxref\n") + 1;
  EXPECT_EQ(last_startxref_value(text), xref - 100);
}

TEST(Save, SizeNeverShrinks) {
  Built b = two_page_file();
  Document d = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  d.trailer.set(names::Size, Object(40.0));
  d.set_object(2, 0, parse("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /X 1 >>"));
  auto saved = save_document(d, {});
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(update_of(*saved, b.file).find("/Size 40"), std::string::npos);
}

TEST(Save, DocumentsWithoutRevisionsAreWrittenInFull) {
  Document d = Document::create();
  auto saved = save_document(d, {});
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(text_of(*saved).starts_with("%PDF-1.7\n"));
  EXPECT_NE(text_of(*saved).find("xref\n0 3\n0000000000 65535 f \n"), std::string::npos);
  expect_qpdf_accepts(*saved);

  Built b = two_page_file();
  Document marked = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  EXPECT_FALSE(needs_full_rewrite(marked));
  marked.needs_rewrite = true;
  EXPECT_TRUE(needs_full_rewrite(marked));
  saved = save_document(marked, {});
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(text_of(*saved).starts_with(b.file));

  Document mismatched = document_over_built(b.builder, b.file, {1, 2, 3, 4, 5});
  mismatched.store_entry(5, ObjectEntry::mismatched(0, 1, make_shared_object(parse("<< >>"))));
  EXPECT_TRUE(needs_full_rewrite(mismatched));
}

}  // namespace
}  // namespace pdfdrell::cos
