// A document's security after opening: files that encrypt only their
// attachments, passwords given later, and new security or none for saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cos/document/crypt_object.h"
#include "engine/cos/document/encrypt_dictionary.h"
#include "engine/cos/parser.h"
#include "engine/cos/serialize.h"
#include "engine/cos/writer/write_document.h"
#include "engine/cos/tests/security_fixtures.h"
#include "engine/crypt/new_encryption.h"
#include "engine/crypt/object_crypt.h"

namespace pdfdrell::cos {
namespace {

using namespace security_testing;

constexpr std::string_view kAttachment = "the attached file's bytes";
constexpr std::string_view kFileId = "0123456789abcdef";

std::string hex(ByteSpan bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out = "<";
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out + ">";
}

crypt::NewEncryption request(crypt::EncryptionLevel level, std::string user, std::string owner,
                             bool encrypt_metadata = true) {
  crypt::NewEncryption r;
  for (std::size_t i = 0; i < r.seed.size(); ++i) r.seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
  r.user_password = std::move(user);
  r.owner_password = std::move(owner);
  r.permissions = crypt::kPermissionPrint;
  r.level = level;
  r.encrypt_metadata = encrypt_metadata;
  return r;
}

// A file whose only encrypted content is an embedded file (AES-256, user
// password "attachment"), as Acrobat writes for its "encrypt only file
// attachments" option. `filters` is the /CF dictionary.
std::string attachments_only_file(
    std::string_view filters = "<< /StdCF << /CFM /AESV3 /AuthEvent /EFOpen /Length 32 >> >>") {
  const crypt::NewEncryption r =
      request(crypt::EncryptionLevel::Aes256, "attachment", "owner");
  const crypt::SharedSecurityHandler h = crypt::setup_new_encryption(r, as_bytes(kFileId));
  const crypt::SecurityDictionary& d = h->dictionary();
  const ByteVector stored = crypt::crypt_object_data(
      *h, crypt::CryptMethod::AesV3, 3, 0, as_bytes(kAttachment), crypt::Direction::Encrypt);

  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.txt) "
              "<< /Type /Filespec /F (a.txt) /EF << /F 3 0 R >> >>] >> >> >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 /Note (page note) >>");
  b.stream(3, "/Type /EmbeddedFile", as_chars(stored));
  b.object(5, "<< /Filter /Standard /V 5 /R 6 /Length 256 /P " + std::to_string(d.p) +
                  " /O " + hex(d.o) + " /U " + hex(d.u) + " /OE " + hex(d.oe) + " /UE " +
                  hex(d.ue) + " /Perms " + hex(d.perms) + " /CF " + std::string(filters) +
                  " /StmF /Identity /StrF /Identity /EFF /StdCF >>");
  b.trailer("/Root 1 0 R /Encrypt 5 0 R /ID [" + hex(as_bytes(kFileId)) + hex(as_bytes(kFileId)) +
            "]");
  return b.build();
}

std::string raw_stream(const Document& d, std::uint32_t number) {
  const SharedObject o = load_object_or_null(d, number, 0);
  return o->is_stream() ? std::string(as_chars(o->stream().raw_bytes())) : "(not a stream)";
}

std::string note(const Document& d) {
  const SharedObject pages = load_object_or_null(d, 2, 0);
  const PdfString* s = pages->is_dictionary() ? pages->dictionary().find_string("Note") : nullptr;
  return s ? s->bytes : "(none)";
}

TEST(AttachmentsOnly, OpensWithoutThePasswordWithTheAttachmentsLocked) {
  const std::string file = attachments_only_file();
  for (bool empty_password : {false, true}) {
    auto opened = open_file(file, empty_password ? password("") : Credential::none());
    ASSERT_TRUE(opened) << error_text(opened);
    ASSERT_TRUE(opened->read_security);
    EXPECT_TRUE(opened->read_security->file_key().empty());
    EXPECT_EQ(note(*opened), kPageNote);
    EXPECT_NE(raw_stream(*opened, 3), kAttachment);
  }
  EXPECT_EQ(error_text(open_file(file, password("wrong"))), "the password is incorrect");

  auto unlocked = open_file(file, password("attachment"));
  ASSERT_TRUE(unlocked) << error_text(unlocked);
  EXPECT_FALSE(unlocked->read_security->file_key().empty());
  EXPECT_EQ(raw_stream(*unlocked, 3), kAttachment);
  EXPECT_EQ(note(*unlocked), kPageNote);
}

TEST(AttachmentsOnly, AnEncryptingFilterWithoutEfOpenNeedsThePassword) {
  const std::string file = attachments_only_file(
      "<< /StdCF << /CFM /AESV3 /AuthEvent /EFOpen >> /Other << /CFM /AESV3 >> >>");
  EXPECT_EQ(error_text(open_file(file, Credential::none())),
            "the document is protected by a password");
  EXPECT_EQ(error_text(open_file(file, password(""))), "the password is incorrect");
  EXPECT_EQ(error_text(open_file(file, password("attachment"))), "opened");
}

TEST(AttachmentsOnly, ThePasswordGivenLaterUnlocksTheAttachments) {
  auto opened = open_file(attachments_only_file(), Credential::none());
  ASSERT_TRUE(opened) << error_text(opened);
  Document& d = *opened;
  EXPECT_NE(raw_stream(d, 3), kAttachment);  // cached while locked

  const auto token = d.state_token;
  const auto locked = d.read_security;
  EXPECT_EQ(d.authenticate("wrong").error(), CosError::wrong_password());
  EXPECT_EQ(d.read_security, locked);
  EXPECT_EQ(d.state_token, token);

  ASSERT_TRUE(d.authenticate("attachment"));
  EXPECT_FALSE(d.read_security->file_key().empty());
  EXPECT_NE(d.state_token, token);
  EXPECT_EQ(raw_stream(d, 3), kAttachment);
  EXPECT_EQ(note(d), kPageNote);
}

TEST(AttachmentsOnly, AnAttachmentEditedWhileLockedBlocksThePassword) {
  auto opened = open_file(attachments_only_file(), Credential::none());
  ASSERT_TRUE(opened) << error_text(opened);
  Document& d = *opened;
  EXPECT_TRUE(d.stream_needs_file_key(Dictionary{{"Type", Object(Name("EmbeddedFile"))}}));
  EXPECT_FALSE(d.stream_needs_file_key(Dictionary{{"Type", Object(Name("XObject"))}}));
  EXPECT_FALSE(d.stream_needs_file_key(Dictionary()));
  EXPECT_TRUE(d.stream_needs_file_key(
      parse_object(as_bytes("<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>"))->dictionary()));

  d.set_object(20, 0, Object(Stream::make(Dictionary{{"Type", Object(Name("EmbeddedFile"))}},
                                          ByteVector{'n', 'e', 'w'})));
  const auto locked = d.read_security;
  auto refused = d.authenticate("attachment");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "unsupported security: an embedded file was edited before the password was given: "
            "save or undo that edit first");
  EXPECT_EQ(d.read_security, locked);

  // Once the edit is gone, the password is taken.
  d.delete_object(20, 0);
  EXPECT_TRUE(d.authenticate("attachment"));
}

TEST(SecurityState, UnencryptedDocumentsIgnoreLatePasswords) {
  Document d = Document::create();
  EXPECT_TRUE(d.authenticate("anything"));
  EXPECT_FALSE(d.read_security);
  EXPECT_FALSE(d.stream_needs_file_key(Dictionary{{"Type", Object(Name("EmbeddedFile"))}}));
}

std::vector<std::string> keys(const Dictionary& d) {
  std::vector<std::string> out;
  for (const DictionaryEntry& e : d) out.emplace_back(e.key());
  return out;
}

TEST(SecurityState, NewPasswordSecurityWritesItsDictionaryAndIdentifier) {
  struct Case {
    crypt::EncryptionLevel level;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {crypt::EncryptionLevel::Rc4Key40,
       {"Filter", "V", "R", "Length", "O", "U", "P", "OE", "UE", "Perms"}},
      {crypt::EncryptionLevel::Aes128,
       {"Filter", "V", "R", "Length", "O", "U", "P", "CF", "StmF", "StrF", "EncryptMetadata"}},
      {crypt::EncryptionLevel::Aes256,
       {"Filter", "V", "R", "Length", "O", "U", "P", "CF", "StmF", "StrF", "EncryptMetadata",
        "OE", "UE", "Perms"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    Document d = Document::create();
    d.set_password_security(request(c.level, "user", "owner", false));
    EXPECT_TRUE(d.security_changed);
    ASSERT_TRUE(d.write_security);
    ASSERT_TRUE(d.write_encrypt_object);
    EXPECT_EQ(d.trailer.find_reference("Encrypt"), (ObjectId{*d.write_encrypt_object, 0}));
    const ObjectEntry* entry = d.find_entry(*d.write_encrypt_object);
    ASSERT_TRUE(entry && entry->object && entry->object->is_dictionary());
    const Dictionary& written = entry->object->dictionary();
    EXPECT_EQ(keys(written), c.keys);
    EXPECT_EQ(written.find_integer("P"), d.write_security->dictionary().p);
    EXPECT_TRUE(written.find_string("O")->hex);
    EXPECT_EQ(read_security_dictionary(d, written), d.write_security->dictionary());

    // No /ID before: two equal 16-byte strings, written in hexadecimal.
    const Array* id = d.trailer.find_array("ID");
    ASSERT_TRUE(id && id->size() == 2);
    EXPECT_EQ(id->at(0), id->at(1));
    EXPECT_EQ(id->at(0).string().bytes.size(), 16u);
    EXPECT_TRUE(id->at(0).string().hex);
    EXPECT_FALSE(d.read_security);  // the read side is not touched
  }
}

TEST(SecurityState, TheFileIdentifierIsKeptWhenItHasTwoParts) {
  Document d = Document::create();
  d.trailer.set("ID", *parse_object(as_bytes("[(first) (second)]")));
  d.set_password_security(request(crypt::EncryptionLevel::Aes128, "u", "o"));
  EXPECT_EQ(Object(*d.trailer.find_array("ID")), *parse_object(as_bytes("[(first) (second)]")));

  Document one = Document::create();
  one.trailer.set("ID", *parse_object(as_bytes("[(only)]")));
  one.set_password_security(request(crypt::EncryptionLevel::Aes128, "u", "o"));
  EXPECT_EQ(one.trailer.find_array("ID")->size(), 2u);
  EXPECT_NE(one.trailer.find_array("ID")->at(0).string().bytes, "only");
}

// Protecting with an open password alone: the engine's generated owner
// password takes the permissions password's place, so the open password
// opens with the permissions it grants and nothing more.
TEST(SecurityState, AnOpenPasswordAloneGetsAGeneratedOwnerPassword) {
  for (crypt::EncryptionLevel level :
       {crypt::EncryptionLevel::Rc4Key40, crypt::EncryptionLevel::Rc4Key128,
        crypt::EncryptionLevel::Aes128, crypt::EncryptionLevel::Aes256}) {
    SCOPED_TRACE(static_cast<int>(level));
    auto opened = open_file(plain_document(), Credential::none());
    ASSERT_TRUE(opened) << error_text(opened);
    const std::optional<std::string> owner = crypt::generated_owner_password();
    ASSERT_TRUE(owner);
    crypt::NewEncryption r = request(level, "user", *owner);
    r.permissions = crypt::kPermissionMask;
    opened->set_password_security(r);
    EXPECT_EQ(opened->write_security->dictionary().p, -4);

    auto written = write_document(*opened, SaveOptions{});
    ASSERT_TRUE(written) << written.error().message();
    const std::string file(as_chars(*written));
    auto as_user = open_file(file, password("user"));
    ASSERT_TRUE(as_user) << error_text(as_user);
    EXPECT_TRUE(as_user->read_security->restricted());
    EXPECT_EQ(page_content(*as_user).contents, kPageText);
    auto as_owner = open_file(file, password(*owner));
    ASSERT_TRUE(as_owner) << error_text(as_owner);
    EXPECT_FALSE(as_owner->read_security->restricted());
    EXPECT_EQ(error_text(open_file(file, password(""))), "the password is incorrect");
  }
}

TEST(SecurityState, ReplacingAndRemovingSecurityDeletesTheOldDictionary) {
  Document d = Document::create();
  d.set_password_security(request(crypt::EncryptionLevel::Aes256, "u", "o"));
  const std::uint32_t first = *d.write_encrypt_object;
  d.set_password_security(request(crypt::EncryptionLevel::Rc4Key128, "u", "o"));
  const std::uint32_t second = *d.write_encrypt_object;
  EXPECT_NE(first, second);
  ASSERT_TRUE(d.find_entry(first));
  EXPECT_TRUE(d.find_entry(first)->is_deleted());
  EXPECT_EQ(d.find_entry(first)->generation, 1);
  EXPECT_EQ(d.write_security->dictionary().v, 2);

  d.remove_encryption();
  EXPECT_TRUE(d.find_entry(second)->is_deleted());
  EXPECT_FALSE(d.trailer.contains("Encrypt"));
  EXPECT_FALSE(d.write_security);
  EXPECT_FALSE(d.write_encrypt_object);
  EXPECT_TRUE(d.security_changed);
}

TEST(SecurityState, RemovingEncryptionKeepsTheReadSide) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string file = qpdf_encrypted(plain_document(), {"us", "ow", "256", "--"});
  auto opened = open_file(file, password("us"));
  ASSERT_TRUE(opened) << error_text(opened);
  const std::uint32_t encrypt = *opened->read_encrypt_object;
  opened->remove_encryption();
  EXPECT_TRUE(opened->find_entry(encrypt)->is_deleted());
  EXPECT_FALSE(opened->trailer.contains("Encrypt"));
  EXPECT_TRUE(opened->read_security);
  EXPECT_EQ(page_content(*opened).contents, kPageText);
}

// Writes every object of a new document encrypted under its new security,
// the way a whole-file save does, and lets qpdf read it back.
TEST(SecurityState, QpdfReadsWhatTheNewSecurityEncrypts) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  for (crypt::EncryptionLevel level :
       {crypt::EncryptionLevel::Rc4Key40, crypt::EncryptionLevel::Rc4Key128,
        crypt::EncryptionLevel::Aes128, crypt::EncryptionLevel::Aes256}) {
    SCOPED_TRACE(static_cast<int>(level));
    Document d = Document::create();
    const std::uint32_t content = d.next_object_number();
    d.set_object(content, 0,
                 Object(Stream::make(Dictionary(), ByteVector(kPageText.begin(), kPageText.end()))));
    const std::uint32_t page = d.add_object(
        parse_object(as_bytes("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 200 200] "
                              "/Note (page note) /Contents " +
                              std::to_string(content) + " 0 R >>"))
            ->dictionary());
    d.set_object(1, 0,
                 *parse_object(as_bytes("<< /Type /Pages /Kids [" + std::to_string(page) +
                                        " 0 R] /Count 1 >>")));
    d.set_password_security(request(level, "user", "owner"));

    testing::PdfBuilder b;
    for (const auto& [number, entry] : d.objects) {
      if (entry.is_deleted()) continue;
      Object stored = number == *d.write_encrypt_object
                          ? *entry.object
                          : crypt_object(d, *d.write_security, *entry.object, number, 0,
                                         CryptMode::EncryptNew);
      if (stored.is_stream()) {
        const Stream& s = stored.stream();
        Dictionary dict = s.dict;
        dict.remove("Length");
        std::string entries = serialize_to_string(Object(dict));
        b.stream(number, entries.substr(2, entries.size() - 4), as_chars(s.raw_bytes()));
      } else {
        b.object(number, serialize_to_string(stored));
      }
    }
    std::string trailer;
    for (const DictionaryEntry& e : d.trailer) {
      trailer += "/" + std::string(e.key()) + " " + serialize_to_string(e.value) + " ";
    }
    b.trailer(trailer);
    const std::string written = b.build();

    for (const char* pw : {"user", "owner"}) {
      SCOPED_TRACE(pw);
      EXPECT_EQ(qpdf_stream_data(written, content, pw), kPageText);
      testing::TempDir dir;
      testing::write_file(dir / "f.pdf", written);
      const testing::PeerResult shown = testing::run_peer(
          {"qpdf", "--show-object=" + std::to_string(page), std::string("--password=") + pw,
           (dir / "f.pdf").string()});
      EXPECT_NE(shown.out.find("/Note (page note)"), std::string::npos) << shown.out;
    }
    // And we read it back the same way.
    auto reopened = open_file(written, password("user"));
    ASSERT_TRUE(reopened) << error_text(reopened);
    const PageContent read = page_content(*reopened);
    EXPECT_EQ(read.note, kPageNote);
    EXPECT_EQ(read.contents, kPageText);
  }
}

}  // namespace
}  // namespace pdfdrell::cos
