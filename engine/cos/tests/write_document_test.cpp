#include "engine/cos/writer/write_document.h"

#include <gtest/gtest.h>


#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/tests/writer_fixtures.h"
#include "engine/cos/writer/save.h"

namespace pdfdrell::cos {
namespace {

using writer_testing::document_over_built;
using writer_testing::expect_qpdf_accepts;
using writer_testing::qpdf_output;
using writer_testing::text_of;

// A new document with `pages` pages, each with a small content stream.
Document document_with_pages(int pages) {
  Document d = Document::create();
  Array kids;
  for (int i = 0; i < pages; ++i) {
    const std::string content = "BT /F1 12 Tf 72 720 Td (page " + std::to_string(i) + ") Tj ET";
    const std::uint32_t c = d.next_object_number();
    d.set_object(c, 0,
                 Object(Stream::make(Dictionary{}, ByteVector(content.begin(), content.end()))));
    const std::uint32_t p = d.add_object(Dictionary{{names::Type, Object(names::Page)},
                                                    {names::Parent, Object(ObjectId{1, 0})},
                                                    {names::MediaBox, Object(Array{0, 0, 612, 792})},
                                                    {names::Contents, Object(ObjectId{c, 0})}});
    kids.push_back(Object(ObjectId{p, 0}));
  }
  Dictionary root = d.find_entry(1)->object->dictionary();
  root.set(names::Kids, Object(std::move(kids)));
  root.set(names::Count, Object(pages));
  d.set_object(1, 0, Object(std::move(root)));
  return d;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(WriteDocument, NewDocumentIsAValidFileWithItsPages) {
  for (bool object_streams : {false, true}) {
    SCOPED_TRACE(object_streams);
    Document d = document_with_pages(3);
    SaveOptions options;
    options.object_streams = object_streams;
    auto bytes = write_document(d, options);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    const std::string text = text_of(*bytes);
    EXPECT_TRUE(text.starts_with("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
    std::string npages;
    expect_qpdf_accepts(*bytes, &npages);
    if (testing::peer_available("qpdf")) {
      EXPECT_EQ(npages, "3\n");
    }
    // The catalog is the first object; the trailer's ID is made from the bytes.
    EXPECT_NE(text.find("/Root 1 0 R"), std::string::npos);
    EXPECT_NE(text.find("/ID [<"), std::string::npos);
  }
}

TEST(WriteDocument, HeaderVersionRisesForObjectStreams) {
  struct Case {
    std::string_view version;
    bool object_streams;
    std::string_view header;
  };
  const Case kCases[] = {
      {"1.4", true, "%PDF-1.5\n"}, {"1.4", false, "%PDF-1.4\n"}, {"2.0", true, "%PDF-2.0\n"},
      {"1", true, "%PDF-1.5\n"},   {"1.7ext", false, "%PDF-1.7\n"},
  };
  for (const Case& c : kCases) {
    Document d = Document::create();
    d.version = std::string(c.version);
    SaveOptions options;
    options.object_streams = c.object_streams;
    auto bytes = write_document(d, options);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(text_of(*bytes).starts_with(c.header)) << c.version;
  }
}

TEST(WriteDocument, ObjectStreamsHoldAHundredMembersEach) {
  Document d = Document::create();
  Array items;
  for (int i = 0; i < 248; ++i) {
    items.push_back(Object(ObjectId{d.add_object(Dictionary{{"I", Object(i)}}), 0}));
  }
  Dictionary catalog = d.find_entry(2)->object->dictionary();
  catalog.set("Items", Object(std::move(items)));
  d.set_object(2, 0, Object(std::move(catalog)));
  SaveOptions options;
  options.object_streams = true;
  auto bytes = write_document(d, options);
  ASSERT_TRUE(bytes.has_value());
  const std::string text = text_of(*bytes);
  // 250 objects: the catalog, the page tree and 248 items.
  EXPECT_EQ(count_of(text, "/Type /ObjStm/N 100"), 2);
  EXPECT_EQ(count_of(text, "/Type /ObjStm/N 50"), 1);
  EXPECT_NE(text.find("/Type /XRef"), std::string::npos);
  EXPECT_EQ(text.find("\nxref\n"), std::string::npos);
  expect_qpdf_accepts(*bytes);
  if (testing::peer_available("qpdf")) {
    const std::string xref = qpdf_output(*bytes, {"--show-xref"});
    EXPECT_NE(xref.find("250/0: compressed; stream = 253, index = 49"), std::string::npos) << xref;
    EXPECT_NE(xref.find("1/0: compressed; stream = 251, index = 0"), std::string::npos);
  }
}

TEST(WriteDocument, ModDateGoesIntoInfo) {
  SaveOptions options;
  options.mod_date = "D:20231114221320Z";
  // A direct Info dictionary is not an object: a new Info holds only ModDate.
  Document direct = Document::create();
  direct.trailer.set(names::Info, Object(Dictionary{{names::Title, Object::new_string("t")}}));
  auto bytes = write_document(direct, options);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(text_of(*bytes).find("2 0 obj\n<</ModDate (D:20231114221320Z)>>"), std::string::npos)
      << text_of(*bytes);
  EXPECT_NE(text_of(*bytes).find("/Info 2 0 R"), std::string::npos);

  // An indirect Info keeps its entries and gains ModDate; the document itself
  // is not changed.
  Document indirect = Document::create();
  const std::uint32_t info =
      indirect.add_object(Dictionary{{names::Title, Object::new_string("t")}});
  indirect.trailer.set(names::Info, Object(ObjectId{info, 0}));
  bytes = write_document(indirect, options);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(text_of(*bytes).find("2 0 obj\n<</Title (t)/ModDate (D:20231114221320Z)>>"),
            std::string::npos)
      << text_of(*bytes);
  EXPECT_FALSE(indirect.find_entry(info)->object->dictionary().contains(names::ModDate));
  expect_qpdf_accepts(*bytes);
}

TEST(WriteDocument, FileIdentifiers) {
  // A two-element ID is kept (its strings resolved), anything else replaced.
  Document kept = Document::create();
  const std::uint32_t s = kept.add_object(Dictionary{});
  kept.set_object(s, 0, Object::new_string("abc", true));
  kept.trailer.set(names::ID, Object(Array{Object(ObjectId{s, 0}), Object::new_string("xyz")}));
  auto bytes = write_document(kept, {});
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(text_of(*bytes).find("/ID [<616263> (xyz)]"), std::string::npos) << text_of(*bytes);

  // A fresh identifier for redacted or sanitised documents: from the source
  // when one is given, so the same source gives the same file.
  Document fresh = Document::create();
  fresh.needs_new_file_id = true;
  SaveOptions options;
  options.id_source = std::array<std::uint8_t, 16>{1, 2, 3};
  auto first = write_document(fresh, options);
  auto second = write_document(fresh, options);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  const std::string text = text_of(*first);
  const std::size_t id = text.find("/ID [<");
  ASSERT_NE(id, std::string::npos);
  EXPECT_EQ(text.substr(id + 6, 32), text.substr(id + 6 + 35, 32));
  EXPECT_EQ(text.substr(id + 6 + 32, 3), "> <");
}

TEST(WriteDocument, ReadOnlyDocumentsAreRefused) {
  auto file = std::make_shared<const ByteVector>();
  Document d = Document::blank(file, 256u << 20);
  auto bytes = write_document(d, {});
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error().kind(), CosError::Kind::ReadOnly);
  auto saved = save_document(d, {});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().kind(), CosError::Kind::ReadOnly);
}

TEST(WriteDocument, UnreachableObjectsAreDroppedAndObjectsRenumbered) {
  testing::PdfBuilder b;
  b.object(10, "<< /Type /Catalog /Pages 20 0 R >>");
  b.object(20, "<< /Type /Pages /Kids [30 0 R] /Count 1 >>");
  b.object(30, "<< /Type /Page /Parent 20 0 R /MediaBox [0 0 200 200] /Annots [40 0 R 99 0 R] >>");
  b.object(40, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /P 30 0 R >>");
  b.object(50, "<< /Orphan true >>");
  b.trailer("/Root 10 0 R");
  const std::string file = b.build();
  Document d = document_over_built(b, file, {10, 20, 30, 40, 50});
  auto bytes = write_document(d, {});
  ASSERT_TRUE(bytes.has_value());
  const std::string text = text_of(*bytes);
  EXPECT_NE(text.find("3 0 obj\n<</Type /Page/Parent 2 0 R/MediaBox [0 0 200 200]/Annots [4 0 R null]>>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Orphan"), std::string::npos);
  EXPECT_NE(text.find("/Size 5"), std::string::npos);
  expect_qpdf_accepts(*bytes);
}

TEST(WriteDocument, ObjectThatReadsDifferentlyFailsTheWrite) {
  // Objects the walk did not keep are read again when written; one that is
  // gone, or changed kind, by then fails the whole write.
  Document d = Document::create();
  DocumentFork fork = d.fork();
  auto missing = object_for_write(fork, 77, 0, false, nullptr);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(),
            CosError::syntax("object 77 read differently while saving; nothing was written", 0)
                .message());
  auto kind_changed = object_for_write(fork, 1, 0, true, nullptr);
  ASSERT_FALSE(kind_changed.has_value());
}

}  // namespace
}  // namespace pdfdrell::cos
