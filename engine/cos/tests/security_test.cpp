// Opening encrypted files: passwords, the forms of the standard security
// handler, and files whose encryption dictionary is broken or unsupported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "engine/cos/document/encrypt_dictionary.h"
#include "engine/cos/tests/security_fixtures.h"

namespace pdfdrell::cos {
namespace {

using namespace security_testing;

struct Variant {
  const char* name;
  std::vector<std::string> arguments;
};

const std::vector<Variant>& variants() {
  static const std::vector<Variant> v = {
      {"RC4 40", {"us", "ow", "40", "--"}},
      {"RC4 128", {"us", "ow", "128", "--use-aes=n", "--"}},
      {"AES 128", {"us", "ow", "128", "--use-aes=y", "--"}},
      {"AES 256", {"us", "ow", "256", "--"}},
      {"AES 256, object streams", {"us", "ow", "256", "--", "--object-streams=generate"}},
      {"AES 128, object streams", {"us", "ow", "128", "--use-aes=y", "--",
                                   "--object-streams=generate"}},
  };
  return v;
}

class EncryptedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  }
};

TEST_F(EncryptedFiles, OpenWithTheUserOrOwnerPasswordOnly) {
  const std::string plain = plain_document();
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(variant.name);
    const std::string file = qpdf_encrypted(plain, variant.arguments);

    struct Attempt {
      std::optional<std::string> password;
      std::string outcome;
      bool restricted;
    };
    const Attempt attempts[] = {
        {std::nullopt, "the document is protected by a password", false},
        {"", "the password is incorrect", false},
        {"wrong", "the password is incorrect", false},
        {"us", "opened", true},
        {"ow", "opened", false},
    };
    for (const Attempt& a : attempts) {
      SCOPED_TRACE(a.password.value_or("(none)"));
      auto opened = open_file(file, a.password ? password(*a.password) : Credential::none());
      ASSERT_EQ(error_text(opened), a.outcome);
      if (!opened) continue;
      ASSERT_TRUE(opened->read_security);
      EXPECT_EQ(opened->read_security->restricted(), a.restricted);
      const PageContent page = page_content(*opened);
      EXPECT_EQ(page.note, kPageNote);
      EXPECT_EQ(page.contents, kPageText);
      EXPECT_EQ(page.contents, qpdf_stream_data(file, page.contents_number, *a.password));
      EXPECT_EQ(page.metadata, kMetadata);
    }
  }
}

TEST_F(EncryptedFiles, AnEmptyUserPasswordOpensWithoutOne) {
  const std::string file = qpdf_encrypted(plain_document(), {"", "ow", "256", "--"});
  auto none = open_file(file, Credential::none());
  ASSERT_TRUE(none) << error_text(none);
  EXPECT_TRUE(none->read_security->restricted());
  EXPECT_EQ(page_content(*none).contents, kPageText);
  auto empty = open_file(file, password(""));
  ASSERT_TRUE(empty) << error_text(empty);
  EXPECT_TRUE(empty->read_security->restricted());

  // The owner password gives owner rights later, and only it.
  EXPECT_EQ(none->authenticate("wrong").error(), CosError::wrong_password());
  EXPECT_TRUE(none->read_security->restricted());
  const crypt::SharedSecurityHandler before = none->read_security;
  ASSERT_TRUE(none->authenticate("ow"));
  EXPECT_FALSE(none->read_security->restricted());
  EXPECT_NE(none->read_security, before);
  EXPECT_EQ(page_content(*none).contents, kPageText);
  // With owner rights, nothing more happens.
  const crypt::SharedSecurityHandler owner = none->read_security;
  ASSERT_TRUE(none->authenticate("anything"));
  EXPECT_EQ(none->read_security, owner);
}

TEST_F(EncryptedFiles, ARebuiltFileReadsItsEncryptionAgain) {
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(variant.name);
    std::string file = qpdf_encrypted(plain_document(), variant.arguments);
    const std::size_t at = file.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    file[at + 8] = 'X';  // the chain can no longer be found
    auto opened = open_file(file, password("us"));
    ASSERT_TRUE(opened) << error_text(opened);
    EXPECT_TRUE(opened->revisions->empty());  // rebuilt from object headers
    ASSERT_TRUE(opened->read_security);
    const PageContent page = page_content(*opened);
    EXPECT_EQ(page.note, kPageNote);
    EXPECT_EQ(page.contents, kPageText);
    EXPECT_EQ(error_text(open_file(file, password("bad"))), "the password is incorrect");
    EXPECT_EQ(error_text(open_file(file, Credential::none())),
              "the document is protected by a password");
  }
}

TEST_F(EncryptedFiles, SeveralThreadsDecryptOneDocument) {
  const std::string file =
      qpdf_encrypted(plain_document(), {"us", "ow", "256", "--", "--object-streams=generate"});
  auto opened = open_file(file, password("us"));
  ASSERT_TRUE(opened) << error_text(opened);
  const Document& shared = *opened;
  std::vector<PageContent> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&shared, &seen, i] {
      for (int round = 0; round < 20; ++round) seen[i] = page_content(shared);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const PageContent& page : seen) {
    EXPECT_EQ(page.note, kPageNote);
    EXPECT_EQ(page.contents, kPageText);
    EXPECT_EQ(page.metadata, kMetadata);
  }
}

TEST_F(EncryptedFiles, MetadataLeftInTheClear) {
  const std::string file =
      qpdf_encrypted(plain_document(), {"us", "ow", "256", "--cleartext-metadata", "--"});
  auto opened = open_file(file, password("us"));
  ASSERT_TRUE(opened) << error_text(opened);
  EXPECT_FALSE(opened->read_security->dictionary().encrypt_metadata);
  const PageContent page = page_content(*opened);
  EXPECT_EQ(page.metadata, kMetadata);
  EXPECT_EQ(page.contents, kPageText);
}

TEST_F(EncryptedFiles, AnEstablishedHandlerOpensTheSameFileOnly) {
  const std::string plain = plain_document();
  const std::string file = qpdf_encrypted(plain, {"us", "ow", "128", "--use-aes=y", "--"});
  auto first = open_file(file, password("us"));
  ASSERT_TRUE(first) << error_text(first);

  auto again = open_file(file, Credential::established(first->file_id(), first->read_security));
  ASSERT_TRUE(again) << error_text(again);
  EXPECT_EQ(again->read_security, first->read_security);  // shared, not copied
  EXPECT_EQ(page_content(*again).contents, kPageText);

  auto wrong_id = open_file(file, Credential::established(ByteVector{1, 2, 3},
                                                          first->read_security));
  EXPECT_EQ(error_text(wrong_id), "the document is protected by a password");
  // Another encryption of the same document has another dictionary.
  const std::string other = qpdf_encrypted(plain, {"us", "ow", "128", "--use-aes=y", "--"});
  auto other_file = open_file(other, Credential::established(first->file_id(),
                                                             first->read_security));
  EXPECT_EQ(error_text(other_file), "the document is protected by a password");
  auto no_handler = open_file(file, Credential::established(first->file_id(), nullptr));
  EXPECT_EQ(error_text(no_handler), "the document is protected by a password");
}

TEST(EncryptionDictionary, DanglingEncryptReadsAsUnencrypted) {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 /Note (clear) >>");
  b.object(3, "42");
  for (std::string_view encrypt : {"9 0 R", "3 0 R", "/Name"}) {
    SCOPED_TRACE(encrypt);
    b.trailer("/Root 1 0 R /Encrypt " + std::string(encrypt));
    auto opened = open_file(b.build(), Credential::none());
    ASSERT_TRUE(opened) << error_text(opened);
    EXPECT_FALSE(opened->read_security);
    EXPECT_FALSE(opened->trailer.contains("Encrypt"));
    ASSERT_EQ(opened->warnings->size(), 1u);
    EXPECT_EQ(opened->warnings->front(),
              "the trailer names an /Encrypt dictionary that does not exist; reading the file "
              "as unencrypted");
    const SharedObject pages = load_object_or_null(*opened, 2, 0);
    EXPECT_EQ(pages->dictionary().find_string("Note")->bytes, "clear");

    // The same after a rebuild: the warning follows the rebuild's, once.
    std::string broken = b.build();
    broken[broken.rfind("startxref") + 8] = 'X';
    auto rebuilt = open_file(broken, Credential::none());
    ASSERT_TRUE(rebuilt) << error_text(rebuilt);
    EXPECT_FALSE(rebuilt->trailer.contains("Encrypt"));
    ASSERT_FALSE(rebuilt->warnings->empty());
    EXPECT_EQ(rebuilt->warnings->back(), opened->warnings->front());
    EXPECT_EQ(std::count(rebuilt->warnings->begin(), rebuilt->warnings->end(),
                         opened->warnings->front()),
              1);
  }
}

TEST(EncryptionDictionary, UnsupportedHandlersAndMalformedDictionaries) {
  struct Case {
    std::string_view encrypt;
    std::string_view error;
  };
  const Case cases[] = {
      {"<< /Filter /Adobe.PubSec /V 1 /R 2 >>",
       "unsupported security: unsupported security handler: /Filter /Adobe.PubSec"},
      {"<< /Filter /Standard /V 1 /R 7 >>",
       "unsupported security: unsupported security handler: revision 7"},
      {"<< /V 1 /R 1 >>", "unsupported security: unsupported security handler: revision 1"},
      {"<< /Filter /Standard /V 5 /R 6 /O (short) /U (short) >>",
       "unsupported security: malformed encryption dictionary: /O and /U must be 48 bytes for "
       "R5/R6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encrypt);
    testing::PdfBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    b.object(3, c.encrypt);
    b.trailer("/Root 1 0 R /Encrypt 3 0 R");
    for (const char* given : {static_cast<const char*>(nullptr), "pw"}) {
      auto opened = open_file(b.build(), given ? password(given) : Credential::none());
      EXPECT_EQ(error_text(opened), c.error);
    }
  }
}

TEST(EncryptionDictionary, TheDictionaryAndWhatItReferencesStayUnencrypted) {
  const std::string file =
      qpdf_encrypted(plain_document(), {"us", "ow", "128", "--use-aes=y", "--"});
  auto opened = open_file(file, password("us"));
  ASSERT_TRUE(opened) << error_text(opened);
  const auto encrypt = opened->trailer.find_reference("Encrypt");
  ASSERT_TRUE(encrypt);
  EXPECT_EQ(opened->read_encrypt_object, encrypt->number);
  // Its /O is read as stored, the same bytes the handler was made from.
  const SharedObject dictionary = load_object_or_null(*opened, encrypt->number, 0);
  ASSERT_TRUE(dictionary->is_dictionary());
  const ByteVector& o = opened->read_security->dictionary().o;
  EXPECT_EQ(dictionary->dictionary().find_string("O")->bytes, std::string(o.begin(), o.end()));
}

// Files of peers' test suites, with the passwords their names give.
TEST(EncryptionDictionary, PeerFiles) {
  const std::filesystem::path dir =
      std::filesystem::path(PDFDRELL_TESTDATA) / "qpdf/qpdf/qtest/qpdf";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no test data";
  struct Case {
    const char* file;
    std::optional<std::string> password;
    std::string outcome;
  };
  const Case cases[] = {
      {"enc-R2,V1,U=view,O=master.pdf", "view", "opened"},
      {"enc-R2,V1,U=view,O=master.pdf", "master", "opened"},
      {"enc-R2,V1,U=view,O=master.pdf", std::nullopt, "the document is protected by a password"},
      {"enc-R2,V1,U=view,O=master.pdf", "viewer", "the password is incorrect"},
      {"enc-R3,V2,U=view,O=master.pdf", "master", "opened"},
      {"enc-R3,V2,O=master.pdf", std::nullopt, "opened"},
      {"enc-XI-R6,V5,U=view,O=master.pdf", "view", "opened"},
      {"enc-XI-R6,V5,U=view,O=master.pdf", "", "the password is incorrect"},
      {"enc-XI-R6,V5,O=master.pdf", "master", "opened"},
      {"V4-aes.pdf", std::nullopt, "opened"},
      {"V4-aes-clearmeta.pdf", std::nullopt, "opened"},
      // Only the attachments are encrypted: no password is needed, a wrong
      // one is still refused.
      {"enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", std::nullopt, "opened"},
      {"enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", "", "opened"},
      {"enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", "x", "the password is incorrect"},
      {"enc-XI-R6,V5,U=view,attachments,cleartext-metadata.pdf", std::nullopt,
       "the document is protected by a password"},
      {"nontrivial-crypt-filter.pdf", std::nullopt, "opened"},
      // qpdf refuses these two as well.
      {"short-O-U.pdf", "", "the password is incorrect"},
      // /Length is misspelt, so the key is taken to be 40 bits long.
      {"bad-encryption-length.pdf", std::nullopt, "the document is protected by a password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SCOPED_TRACE(c.password.value_or("(none)"));
    const std::string bytes = testing::read_file(dir / c.file);
    if (bytes.empty()) continue;  // not every suite has every file
    auto opened = open_file(bytes, c.password ? password(*c.password) : Credential::none());
    EXPECT_EQ(error_text(opened), c.outcome);
  }
}

// Every encrypted file of the shared test data opens without a password
// exactly when qpdf opens it, apart from the differences named here.
TEST(EncryptionDictionary, PeerFilesNeedAPasswordWhenQpdfDoes) {
  const std::filesystem::path root(PDFDRELL_TESTDATA);
  if (!std::filesystem::exists(root) || !testing::peer_available("qpdf")) {
    GTEST_SKIP() << "no test data or no qpdf";
  }
  // Files whose only encrypted content is their attachments open here
  // without the password; qpdf asks for it.
  const std::set<std::string> attachments_only = {
      "nontrivial-crypt-filter.pdf", "unfilterable-with-crypt.pdf",
      "enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf"};
  // qpdf retries a misspelt /Length as 128 bits.
  const std::set<std::string> qpdf_guesses = {"bad-encryption-length.pdf"};
  std::size_t checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string bytes = testing::read_file(entry.path());
    if (bytes.find("/Encrypt") == std::string::npos) continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(entry.path().string());
    auto ours = open_file(bytes, Credential::none());
    if (!ours && ours.error().kind() != CosError::Kind::PasswordRequired) continue;  // damaged
    const testing::PeerResult qpdf =
        testing::run_peer({"qpdf", "--show-encryption", entry.path().string()});
    const bool qpdf_refuses = qpdf.out.find("Incorrect password") != std::string::npos ||
                              qpdf.err.find("invalid password") != std::string::npos;
    if (attachments_only.contains(name)) {
      EXPECT_TRUE(ours) << error_text(ours);
    } else if (qpdf_guesses.contains(name)) {
      EXPECT_FALSE(ours);
    } else {
      EXPECT_EQ(!ours, qpdf_refuses) << error_text(ours);
    }
    ++checked;
  }
  EXPECT_GT(checked, 20u);
}

// Stream data of encrypted files from peers' suites, decrypted and decoded,
// against what qpdf shows for the same objects with the same password.
TEST(EncryptionDictionary, PeerFilesDecryptAsQpdfDoes) {
  const std::filesystem::path dir =
      std::filesystem::path(PDFDRELL_TESTDATA) / "qpdf/qpdf/qtest/qpdf";
  if (!std::filesystem::exists(dir) || !testing::peer_available("qpdf")) {
    GTEST_SKIP() << "no test data or no qpdf";
  }
  struct Case {
    const char* file;
    const char* password;
  };
  const Case cases[] = {
      {"enc-R2,V1,U=view,O=master.pdf", "view"},
      {"enc-R3,V2,U=view,O=master.pdf", "master"},
      {"enc-R3,V2,U=view,O=view.pdf", "view"},
      {"enc-XI-R6,V5,U=view,O=master.pdf", "master"},
      {"enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", "wwwww"},
      {"enc-XI-R6,V5,U=view,attachments,cleartext-metadata.pdf", "view"},
      {"enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", "attachment"},
      {"metadata-crypt-filter.pdf", ""},
      {"V4.pdf", ""},
      {"V4-aes.pdf", ""},
      {"V4-clearmeta.pdf", ""},
      {"V4-aes-clearmeta.pdf", ""},
      {"encrypted-with-images.pdf", ""},
      {"encrypted-positive-P.pdf", ""},
      {"minimal-signed-restricted.pdf", ""},
      {"leading-junk.pdf", ""},
  };
  constexpr std::size_t kStreamsPerFile = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = testing::read_file(dir / c.file);
    if (bytes.empty()) continue;
    auto opened = open_file(bytes, password(c.password));
    ASSERT_TRUE(opened) << error_text(opened);
    std::size_t compared = 0;
    for (std::uint32_t number : opened->object_numbers()) {
      if (compared == kStreamsPerFile) break;
      const SharedObject object = load_object_or_null(*opened, number, 0);
      if (!object->is_stream()) continue;
      auto ours = decode_stream_data_strict(object->stream(), 1 << 24);
      if (!ours) continue;  // image filters: qpdf shows raw bytes
      SCOPED_TRACE(number);
      testing::TempDir tmp;
      testing::write_file(tmp / "f.pdf", bytes);
      const testing::PeerResult theirs = testing::run_peer(
          {"qpdf", "--show-object=" + std::to_string(number), "--filtered-stream-data",
           std::string("--password=") + c.password, (tmp / "f.pdf").string()});
      if (theirs.exit_code != 0) continue;
      EXPECT_EQ(std::string(ours->begin(), ours->end()), theirs.out);
      ++compared;
    }
    EXPECT_GT(compared, 0u);
  }
}

}  // namespace
}  // namespace pdfdrell::cos
