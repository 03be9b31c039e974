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
#include "engine/crypt/new_encryption.h"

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

namespace pdfdrell::cos {
namespace {

// The encryption dictionary a document set up for new security carries.
Dictionary encryption_dictionary(const crypt::SecurityDictionary& sd) {
  auto bytes = [](const ByteVector& v) { return Object::new_string(std::string(as_chars(v)), true); };
  Dictionary d{{names::Filter, Object(Name("Standard"))},
               {"V", Object(sd.v)},
               {"R", Object(sd.r)},
               {names::Length, Object(sd.length)},
               {"O", bytes(sd.o)},
               {"U", bytes(sd.u)},
               {"P", Object(sd.p)}};
  if (sd.v >= 4) {
    Dictionary cf;
    for (const crypt::CryptFilterEntry& f : sd.crypt_filters) {
      const bool aes256 = f.method == crypt::CryptMethod::AesV3;
      cf.set(as_chars(f.name),
             Object(Dictionary{{"CFM", Object(Name(aes256 ? "AESV3" : "AESV2"))},
                               {"AuthEvent", Object(Name("DocOpen"))},
                               {names::Length, Object(aes256 ? 32 : 16)}}));
    }
    d.set("CF", Object(std::move(cf)));
    d.set("StmF", Object::new_name(as_chars(sd.stm_f)));
    d.set("StrF", Object::new_name(as_chars(sd.str_f)));
    if (!sd.encrypt_metadata) d.set("EncryptMetadata", Object(false));
  }
  if (sd.r >= 5) {
    d.set("OE", bytes(sd.oe));
    d.set("UE", bytes(sd.ue));
    d.set("Perms", bytes(sd.perms));
  }
  return d;
}

// A document given new password security is written encrypted at every
// level; qpdf reads it with the password and finds our strings in the clear.
TEST(WriterRoundTrip, NewSecurityEncryptsEveryStringAndStream) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf missing";
  using crypt::EncryptionLevel;
  for (EncryptionLevel level : {EncryptionLevel::Rc4Key40, EncryptionLevel::Rc4Key128,
                                EncryptionLevel::Aes128, EncryptionLevel::Aes256}) {
    SCOPED_TRACE(static_cast<int>(level));
    for (bool object_streams : {false, true}) {
      Document d = Document::create();
      const std::string content = "BT /F1 12 Tf (visible text) Tj ET";
      const std::uint32_t c = d.next_object_number();
      d.set_object(c, 0, Object(Stream::make(Dictionary{}, ByteVector(content.begin(), content.end()))));
      const std::uint32_t page = d.add_object(Dictionary{{names::Type, Object(names::Page)},
                                                         {names::Parent, Object(ObjectId{1, 0})},
                                                         {names::MediaBox, Object(Array{0, 0, 200, 200})},
                                                         {names::Contents, Object(ObjectId{c, 0})}});
      d.set_object(1, 0, Object(Dictionary{{names::Type, Object(names::Pages)},
                                           {names::Kids, Object(Array{Object(ObjectId{page, 0})})},
                                           {names::Count, Object(1)}}));
      const std::uint32_t info = d.add_object(Dictionary{{names::Title, Object::new_string("plain title")}});
      d.trailer.set(names::Info, Object(ObjectId{info, 0}));
      const std::string id = "0123456789abcdef";
      d.trailer.set(names::ID, Object(Array{Object::new_string(id, true), Object::new_string(id, true)}));

      crypt::NewEncryption request;
      request.user_password = "user";
      request.owner_password = "owner";
      request.permissions = crypt::kPermissionMask;
      request.level = level;
      d.write_security = crypt::setup_new_encryption(request, as_bytes(id));
      const std::uint32_t encrypt = d.add_object(encryption_dictionary(d.write_security->dictionary()));
      d.write_encrypt_object = encrypt;
      d.trailer.set(names::Encrypt, Object(ObjectId{encrypt, 0}));
      d.security_changed = true;

      SaveOptions options;
      options.object_streams = object_streams;
      auto out = save_document(d, options);
      ASSERT_TRUE(out.has_value()) << out.error().message();
      const std::string text = text_of(*out);
      EXPECT_EQ(text.find("plain title"), std::string::npos);
      EXPECT_EQ(text.find("visible text"), std::string::npos);
      testing::TempDir dir;
      const std::string path = (dir / "enc.pdf").string();
      testing::write_file(path, text);
      auto check = testing::run_peer({"qpdf", "--password=user", "--check", path});
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      auto json = testing::run_peer({"qpdf", "--password=user", "--json", path});
      EXPECT_NE(json.out.find("plain title"), std::string::npos);
      auto content_out = testing::run_peer({"qpdf", "--password=user", "--qdf", "--object-streams=disable", path, "-"});
      EXPECT_NE(content_out.out.find("visible text"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pdfdrell::cos
