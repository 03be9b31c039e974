// Files encrypted by qpdf, changed here and saved back: incrementally under
// the security they were read with, and rewritten in full. qpdf must accept
// both with the password, and the change must read back, through qpdf and
// through our own reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/names.h"
#include "engine/cos/stream_decode.h"
#include "engine/cos/tests/writer_fixtures.h"
#include "engine/cos/writer/save.h"
#include "engine/cos/writer/write_document.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::cos {
namespace {

using writer_testing::text_of;

constexpr std::string_view kPassword = "user secret";

struct Encryption {
  const char* name;
  std::vector<std::string> qpdf_args;  // between --encrypt and --
};

const Encryption kEncryptions[] = {
    {"RC4 40", {"40"}},
    {"RC4 128", {"128", "--use-aes=n"}},
    {"AES-128", {"128", "--use-aes=y"}},
    {"AES-256", {"256"}},
};

std::string plain_file() {
  testing::PdfBuilder b("1.6");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Note 5 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  b.stream(4, "", "BT /F1 12 Tf (old content) Tj ET");
  b.object(5, "<< /Text (old note) /Keep [(kept string) 7] >>");
  b.object(6, "<< /Title (plain title) >>");
  b.trailer("/Root 1 0 R /Info 6 0 R");
  return b.build();
}

// The plain file encrypted by qpdf, optionally with object streams (so the
// objects we change were read from a decrypted object stream).
std::string qpdf_encrypted(const testing::TempDir& dir, const Encryption& e, bool object_streams) {
  const std::string in = (dir / "plain.pdf").string();
  const std::string out = (dir / "encrypted.pdf").string();
  testing::write_file(in, plain_file());
  // RC4 is what the files being tested use, weak or not.
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto", "--encrypt", std::string(kPassword), "owner secret"};
  argv.insert(argv.end(), e.qpdf_args.begin(), e.qpdf_args.end());
  argv.push_back("--");
  argv.push_back(object_streams ? "--object-streams=generate" : "--object-streams=disable");
  argv.push_back(in);
  argv.push_back(out);
  auto r = testing::run_peer(argv);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return testing::read_file(out);
}

Expected<Document, CosError> open_with_password(const std::string& bytes) {
  return open_document(std::make_shared<const ByteVector>(bytes.begin(), bytes.end()),
                       Credential::password(kPassword));
}

// Where the note and the page's content stand: qpdf renumbers the objects
// when it makes object streams.
struct Places {
  std::optional<ObjectId> note;
  std::optional<ObjectId> content;
};

Places find_places(const Document& d) {
  Places places;
  const Object* root = d.trailer.find(names::Root);
  auto catalog = root ? resolve_dictionary(d, *root) : std::nullopt;
  if (!catalog) return places;
  places.note = catalog->find_reference("Note");
  const Object* pages_ref = catalog->find(names::Pages);
  auto pages = pages_ref ? resolve_dictionary(d, *pages_ref) : std::nullopt;
  const Array* kids = pages ? pages->find_array(names::Kids) : nullptr;
  if (!kids || kids->empty()) return places;
  auto page = resolve_dictionary(d, (*kids)[0]);
  if (page) places.content = page->find_reference(names::Contents);
  return places;
}

// The note's text and the page's content, as our reader sees them.
struct Seen {
  std::string note;
  std::string kept;
  std::string content;
};

Seen read_back(const Document& d) {
  Seen seen;
  const Places places = find_places(d);
  if (places.note) {
    if (auto note = resolve_dictionary(d, Object(*places.note))) {
      if (auto text = note->find_string("Text")) seen.note = text->bytes;
      if (const Array* keep = note->find_array("Keep"); keep && !keep->empty() &&
                                                         (*keep)[0].is_string()) {
        seen.kept = (*keep)[0].string().bytes;
      }
    }
  }
  if (places.content) {
    SharedObject contents = resolve_reference(d, Object(*places.content));
    if (const Stream* s = contents->as_stream()) {
      if (auto bytes = decode_stream_data(*s, 1 << 20)) seen.content = text_of(*bytes);
    }
  }
  return seen;
}

TEST(EncryptedSavePeer, QpdfEncryptedFilesChangeAndSaveBothWays) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf missing";
  for (const Encryption& e : kEncryptions) {
    for (bool object_streams : {false, true}) {
      SCOPED_TRACE(std::string(e.name) + (object_streams ? ", object streams" : ""));
      testing::TempDir dir;
      const std::string encrypted = qpdf_encrypted(dir, e, object_streams);
      ASSERT_FALSE(encrypted.empty());
      ASSERT_EQ(encrypted.find("old note"), std::string::npos) << "qpdf left the note in the clear";

      auto opened = open_with_password(encrypted);
      ASSERT_TRUE(opened.has_value()) << opened.error().message();
      ASSERT_NE(opened->read_security, nullptr);
      ASSERT_EQ(read_back(*opened).note, "old note");

      Document& d = *opened;
      const Places places = find_places(d);
      ASSERT_TRUE(places.note && places.content);
      auto note = resolve_dictionary(d, Object(*places.note));
      ASSERT_TRUE(note.has_value());
      note->set("Text", Object::new_string("new note"));
      d.set_object(places.note->number, places.note->generation, Object(std::move(*note)));
      const std::string content = "BT /F1 12 Tf (new content) Tj ET";
      d.set_object(places.content->number, places.content->generation,
                   Object(make_flate_stream(Dictionary{}, as_bytes(content))));

      for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full rewrite" : "incremental update");
        auto saved = full ? write_document(d, SaveOptions{}) : save_document(d, SaveOptions{});
        ASSERT_TRUE(saved.has_value()) << saved.error().message();
        const std::string text = text_of(*saved);
        if (!full) {
          ASSERT_GT(text.size(), encrypted.size());
          EXPECT_EQ(text.substr(0, encrypted.size()), encrypted) << "appended, not rewritten";
        }
        EXPECT_EQ(text.find("new note"), std::string::npos);
        EXPECT_EQ(text.find("new content"), std::string::npos);

        const std::string path = (dir / (full ? "full.pdf" : "update.pdf")).string();
        testing::write_file(path, text);
        const std::string password = "--password=" + std::string(kPassword);
        auto check = testing::run_peer({"qpdf", password, "--check", path});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
        EXPECT_EQ(check.err.find("WARNING"), std::string::npos) << check.err;
        auto qdf = testing::run_peer(
            {"qpdf", password, "--qdf", "--object-streams=disable", path, "-"});
        EXPECT_NE(qdf.out.find("(new note)"), std::string::npos);
        EXPECT_NE(qdf.out.find("(kept string)"), std::string::npos);
        EXPECT_NE(qdf.out.find("(new content)"), std::string::npos);
        EXPECT_NE(qdf.out.find("(plain title)"), std::string::npos);

        auto reopened = open_with_password(text);
        ASSERT_TRUE(reopened.has_value()) << reopened.error().message();
        const Seen seen = read_back(*reopened);
        EXPECT_EQ(seen.note, "new note");
        EXPECT_EQ(seen.kept, "kept string");
        EXPECT_EQ(seen.content, content);
      }
    }
  }
}

}  // namespace
}  // namespace pdfdrell::cos
