#include "engine/cos/writer/absorb.h"

#include <gtest/gtest.h>

#include "engine/cos/document.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/cos/serialize.h"
#include "engine/cos/tests/writer_fixtures.h"
#include "engine/cos/writer/save.h"

namespace pdfdrell::cos {
namespace {

using writer_testing::document_over_built;
using writer_testing::expect_qpdf_accepts;
using writer_testing::text_of;

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  return o ? *o : Object();
}

struct Stored {
  testing::PdfBuilder builder;
  std::string file;
  // Each call opens the stored file afresh, with a buffer of its own.
  Document open() const { return document_over_built(builder, file, {1, 2, 3, 4, 5}); }
};

Stored stored_file() {
  Stored s;
  s.builder.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  s.builder.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  s.builder.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  s.builder.stream(4, "", "0 0 m 10 10 l S");
  s.builder.object(5, "<< /A 1 /B 2 >>");
  s.builder.trailer("/Root 1 0 R");
  s.file = s.builder.build();
  return s;
}

TEST(AbsorbChanges, IdenticalDocumentsOnlyReplaceTheTrailer) {
  const Stored s = stored_file();
  Document base = s.open();
  Document current = s.open();
  current.trailer.set("Marker", Object(true));
  ASSERT_TRUE(absorb_changes(base, current).has_value());
  EXPECT_TRUE(base.objects.empty());
  EXPECT_EQ(base.trailer, current.trailer);
}

TEST(AbsorbChanges, DifferencesBecomeObjectTableEntries) {
  const Stored s = stored_file();
  Document base = s.open();
  Document current = s.open();
  // Same entries in another order count as a change.
  current.set_object(5, 0, parse("<< /B 2 /A 1 >>"));
  current.delete_object(4, 0);
  current.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>"));
  const std::string content = "1 0 0 RG 0 0 m 20 20 l S";
  current.set_object(6, 0, Object(Stream::make(Dictionary{}, ByteVector(content.begin(), content.end()))));

  ASSERT_TRUE(absorb_changes(base, current).has_value());
  EXPECT_EQ(base.object_table_numbers(), (std::vector<std::uint32_t>{3, 4, 5, 6}));
  const ObjectEntry* removed = base.find_entry(4);
  ASSERT_TRUE(removed && removed->is_deleted());
  EXPECT_EQ(removed->generation, 1);
  EXPECT_EQ(serialize_to_string(*base.find_entry(5)->object), "<</B 2/A 1>>");
  // The new stream's data is carried over as the base's own.
  EXPECT_EQ(base.find_entry(6)->object->stream().raw_bytes().size(), content.size());
  EXPECT_GE(base.next_number_hint, 7u);

  auto saved = save_document(base, {});
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(text_of(*saved).starts_with(s.file));
  EXPECT_EQ(text_of(*saved).find("1 0 obj", s.file.size()), std::string::npos);
  expect_qpdf_accepts(*saved);
}

TEST(AbsorbChanges, MembersOfRewrittenObjectStreamsAreCarried) {
  const std::string file = "%PDF-1.5\n";
  Document base = Document::blank(std::make_shared<const ByteVector>(file.begin(), file.end()));
  base.xref_index = std::make_shared<const XrefIndex>(XrefIndex::merged({
      {10, XrefEntry::in_object_stream(20, 0)},
      {11, XrefEntry::in_object_stream(21, 0)},
      {12, XrefEntry::in_object_stream(22, 0)},
      {20, XrefEntry::in_file(9, 0)},
  }));
  const std::vector<std::uint32_t> current{10, 11, 12, 20};
  const std::vector<std::uint32_t> changed{20};
  const std::vector<std::uint32_t> removed{22};
  EXPECT_EQ(changed_stream_members(current, changed, removed, base),
            (std::vector<std::uint32_t>{10, 12}));
}

}  // namespace
}  // namespace pdfdrell::cos
