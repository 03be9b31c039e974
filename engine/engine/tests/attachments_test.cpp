// Files a document carries, read through the session.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine/engine.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/engine/tests/fixtures.h"
#include "engine/filters/flate.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::engine {
namespace {

using testing::shared_bytes;

constexpr std::string_view kNotes = "notes of the meeting\n";
const std::string kBinary("\x00\x01\xff binary\r\n", 12);

// One page; "notes.txt" in the name tree (Flate-compressed) and "data.bin"
// in a file attachment comment on the page (stored as it is).
std::string attachments_pdf() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(notes.txt) 6 0 R] "
              ">> >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] >>");
  b.object(6, "<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 7 0 R >> >>");
  const ByteVector packed = filters::flate_encode(as_bytes(kNotes));
  b.stream(7, "/Type /EmbeddedFile /Filter /FlateDecode", as_chars(ByteSpan(packed)));
  b.object(8, "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 9 0 R >>");
  b.object(9, "<< /Type /Filespec /F (data.bin) /EF << /F 10 0 R >> >>");
  b.stream(10, "/Type /EmbeddedFile", kBinary);
  b.trailer("/Root 1 0 R");
  return b.build();
}

Engine test_engine() {
  Engine e;
  e.set_inline_rendering(true);
  return e;
}

// The bytes of the attachment listed under `name`.
std::string read_named(const Session& s, std::string_view name) {
  const auto list = s.attachments();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name != name) continue;
    auto bytes = s.read_attachment_bytes(i);
    if (!bytes) return "error: " + bytes.error();
    return std::string(as_chars(ByteSpan(*bytes)));
  }
  return "not listed";
}

TEST(SessionAttachments, NameTreeAndCommentFilesReadDecoded) {
  Engine e = test_engine();
  e.set_dispatcher(std::make_shared<testing::FakeDispatcher>());
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(attachments_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  ASSERT_EQ(s.attachments().size(), 2u);
  EXPECT_EQ(read_named(s, "notes.txt"), kNotes);
  EXPECT_EQ(read_named(s, "data.bin"), kBinary);
  EXPECT_EQ(s.read_attachment_bytes(2).error(), "no such attachment");

  // After a change the files are read from the document as changed.
  ASSERT_TRUE(e.apply_batch(id, EditOp(ops::SetDocumentInfo{"Title", "x"})));
  EXPECT_EQ(read_named(s, "notes.txt"), kNotes);
  EXPECT_EQ(read_named(s, "data.bin"), kBinary);
}

TEST(SessionAttachments, EncryptedDocumentReadsWithItsPassword) {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "in.pdf", attachments_pdf());
  const auto q = pdfdrell::testing::run_peer({"qpdf", "--encrypt", "user", "owner", "256", "--",
                                              (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  if (q.exit_code != 0) GTEST_SKIP() << "qpdf is not available";
  Engine e = test_engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt,
                                shared_bytes(pdfdrell::testing::read_file(dir / "out.pdf")), "user");
  const Session& s = *e.find(id);
  EXPECT_EQ(read_named(s, "notes.txt"), kNotes);
  EXPECT_EQ(read_named(s, "data.bin"), kBinary);
}

TEST(SessionAttachments, RealFilesMatchQpdf) {
  struct Case {
    std::string file;
    std::string key;
  };
  const Case cases[] = {
      {"/qpdf/examples/qtest/attach-file/output.pdf", "potato.png"},
      {"/qpdf/examples/qtest/qpdfjob-attachment/attach.pdf", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(PDFDRELL_TESTDATA) + c.file;
    const auto oracle = pdfdrell::testing::run_peer({"qpdf", "--show-attachment=" + c.key, path});
    if (oracle.exit_code != 0) GTEST_SKIP() << "qpdf is not available";
    Engine e = test_engine();
    const auto id =
        e.open_bytes("x.pdf", std::nullopt, shared_bytes(pdfdrell::testing::read_file(path)), std::nullopt);
    ASSERT_TRUE(id) << id.error().text();
    const Session& s = *e.find(*id);
    bool found = false;
    for (std::size_t i = 0; i < s.attachments().size(); ++i) {
      const auto* key = std::get_if<std::string>(&s.attachments()[i].location);
      if (!key || *key != c.key) continue;
      found = true;
      auto bytes = s.read_attachment_bytes(i);
      ASSERT_TRUE(bytes) << bytes.error();
      EXPECT_EQ(std::string(as_chars(ByteSpan(*bytes))), oracle.out);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace pdfdrell::engine
