#include "engine/crypt/object_crypt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/crypt/ciphers.h"
#include "engine/crypt/tests/fixtures.h"
#include "engine/crypt/tests/qpdf_oracle.h"

namespace pdfdrell::crypt {
namespace {

using test_support::bytes_of;
using test_support::from_hex;
using test_support::to_hex;

SharedSecurityHandler handler_with(std::int64_t v, ByteVector key) {
  SecurityDictionary d;
  d.v = v;
  d.r = v >= 5 ? 6 : 3;
  return std::make_shared<const SecurityHandler>(std::move(d), std::move(key), std::nullopt, false);
}

const ByteVector kKey16 = from_hex("000102030405060708090a0b0c0d0e0f");
const ByteVector kKey32 =
    from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

TEST(ObjectCrypt, RoundTripsEveryMethod) {
  const ByteVector data = bytes_of("BT /F1 12 Tf (Hello) Tj ET");
  struct Case {
    const char* what;
    std::int64_t v;
    ByteVector key;
    CryptMethod method;
    std::size_t encrypted_size;
  };
  const Case cases[] = {
      {"RC4-40", 1, from_hex("0102030405"), CryptMethod::Rc4, data.size()},
      {"RC4-128", 2, kKey16, CryptMethod::Rc4, data.size()},
      {"AES-128", 4, kKey16, CryptMethod::AesV2, 16 + 32},
      {"AES-256", 5, kKey32, CryptMethod::AesV3, 16 + 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = handler_with(c.v, c.key);
    const ByteVector encrypted = crypt_object_data(*h, c.method, 7, 0, data, Direction::Encrypt);
    EXPECT_EQ(encrypted.size(), c.encrypted_size);
    EXPECT_NE(encrypted, data);
    EXPECT_EQ(crypt_object_data(*h, c.method, 7, 0, encrypted, Direction::Decrypt), data);
    // Another object or generation: another key.
    EXPECT_NE(crypt_object_data(*h, c.method, 8, 0, data, Direction::Encrypt), encrypted);
    EXPECT_NE(crypt_object_data(*h, c.method, 7, 1, data, Direction::Encrypt), encrypted);
    // The same object again: the same bytes.
    EXPECT_EQ(crypt_object_data(*h, c.method, 7, 0, data, Direction::Encrypt), encrypted);
  }
}

TEST(ObjectCrypt, AesShapes) {
  auto h = handler_with(4, kKey16);
  auto encrypt = [&](ByteSpan d) { return crypt_object_data(*h, CryptMethod::AesV2, 3, 0, d, Direction::Encrypt); };
  auto decrypt = [&](ByteSpan d) { return crypt_object_data(*h, CryptMethod::AesV2, 3, 0, d, Direction::Decrypt); };

  // 16 bytes: IV, the data block and a whole block of padding.
  EXPECT_EQ(encrypt(ByteVector(16, 'x')).size(), 48u);
  EXPECT_EQ(encrypt({}).size(), 32u);
  EXPECT_TRUE(decrypt(encrypt({})).empty());

  // Too short for an IV, or the IV alone: nothing.
  EXPECT_TRUE(decrypt(ByteVector(15, 1)).empty());
  EXPECT_TRUE(decrypt(ByteVector(16, 1)).empty());
  EXPECT_TRUE(decrypt({}).empty());

  // A partial last block is dropped.
  ByteVector two_blocks = encrypt(ByteVector(20, 'y'));
  ASSERT_EQ(two_blocks.size(), 48u);
  ByteVector cut(two_blocks.begin(), two_blocks.begin() + 40);
  EXPECT_EQ(decrypt(cut), ByteVector(16, 'y'));

  // Padding that does not check out stays: a block ending in 0x00 or 0x11.
  const ByteVector object_key_bytes = object_key(*h, CryptMethod::AesV2, 3, 0);
  const std::array<std::uint8_t, 16> iv{};
  for (std::uint8_t last : {std::uint8_t{0x00}, std::uint8_t{0x11}}) {
    ByteVector block(16, 'z');
    block.back() = last;
    ByteVector stored(iv.begin(), iv.end());
    const ByteVector cipher = aes_cbc_encrypt(object_key_bytes, iv, block, false);
    stored.insert(stored.end(), cipher.begin(), cipher.end());
    EXPECT_EQ(decrypt(stored), block);
  }
}

TEST(ObjectCrypt, ObjectKeys) {
  // AES-128 keys stop at n + 5 bytes for short file keys, at 16 otherwise.
  EXPECT_EQ(object_key(*handler_with(4, from_hex("0102030405")), CryptMethod::AesV2, 1, 0).size(), 10u);
  EXPECT_EQ(object_key(*handler_with(4, kKey16), CryptMethod::AesV2, 1, 0).size(), 16u);
  EXPECT_EQ(object_key(*handler_with(2, from_hex("0102030405")), CryptMethod::Rc4, 1, 0).size(), 10u);
  // AES-256 uses the file key itself.
  EXPECT_EQ(object_key(*handler_with(5, kKey32), CryptMethod::AesV3, 1, 0), kKey32);
  EXPECT_TRUE(object_key(*handler_with(5, kKey32), CryptMethod::None, 1, 0).empty());
  // The salt makes AES keys differ from RC4 keys of the same object.
  EXPECT_NE(object_key(*handler_with(4, kKey16), CryptMethod::AesV2, 1, 0),
            object_key(*handler_with(4, kKey16), CryptMethod::Rc4, 1, 0));
  // Only the low 3 bytes of the object number enter the key.
  EXPECT_EQ(object_key(*handler_with(2, kKey16), CryptMethod::Rc4, 0x01000005, 0),
            object_key(*handler_with(2, kKey16), CryptMethod::Rc4, 5, 0));
}

TEST(ObjectCrypt, Rc4WithVersion4ExtendsA40BitKey) {
  const ByteVector key5 = from_hex("0102030405");
  ByteVector key16 = key5;
  key16.resize(16, 0);
  const ByteVector k = object_key(*handler_with(4, key5), CryptMethod::Rc4, 9, 0);
  EXPECT_EQ(k.size(), 16u);
  EXPECT_EQ(k, object_key(*handler_with(4, key16), CryptMethod::Rc4, 9, 0));
  EXPECT_NE(k, object_key(*handler_with(2, key5), CryptMethod::Rc4, 9, 0));
}

TEST(ObjectCrypt, AesV3WithA16ByteKeyIsAes128) {
  auto h = handler_with(5, kKey16);
  const ByteVector data = bytes_of("sixteen bytes!!!");
  const ByteVector encrypted = crypt_object_data(*h, CryptMethod::AesV3, 1, 0, data, Direction::Encrypt);
  ASSERT_EQ(encrypted.size(), 48u);
  const ByteVector plain =
      aes_cbc_decrypt(kKey16, AesIv(encrypted.data(), 16), ByteSpan(encrypted).subspan(16), true);
  EXPECT_EQ(plain, data);
}

TEST(ObjectCrypt, NoKeyOrNoMethodLeavesDataAlone) {
  const ByteVector data = bytes_of("embedded file bytes, still encrypted");
  auto keyless = handler_with(4, {});
  for (CryptMethod m : {CryptMethod::Rc4, CryptMethod::AesV2, CryptMethod::AesV3}) {
    EXPECT_EQ(crypt_object_data(*keyless, m, 4, 0, data, Direction::Decrypt), data);
    EXPECT_EQ(crypt_object_data(*keyless, m, 4, 0, data, Direction::Encrypt), data);
  }
  EXPECT_EQ(crypt_object_data(*handler_with(4, kKey16), CryptMethod::None, 4, 0, data, Direction::Encrypt),
            data);
}

// qpdf encrypts a file with a string and a stream; our handler decrypts the
// stored bytes back to the originals.
TEST(ObjectCrypt, DecryptsWhatQpdfWrites) {
  using namespace test_support;
  if (!qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  testing::TempDir dir;
  const std::string title = "A title (with parentheses) and \\ backslash";
  const std::string content = "BT /F1 12 Tf 72 700 Td (Hello, world) Tj ET";
  const std::string plain = (dir / "plain.pdf").string();
  testing::PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /TestData 4 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(3, "<< /Title (A title \\(with parentheses\\) and \\\\ backslash) >>");
  b.stream(4, "", content);
  b.trailer("/Root 1 0 R /Info 3 0 R");
  testing::write_file(plain, b.build());

  const std::vector<std::string> levels[] = {{"40"}, {"128"}, {"128", "--use-aes=y"}, {"256"}};
  for (const std::vector<std::string>& level : levels) {
    SCOPED_TRACE(level[0] + (level.size() > 1 ? " " + level[1] : ""));
    const std::string file = (dir / "encrypted.pdf").string();
    std::vector<std::string> args = {"--allow-weak-crypto", "--object-streams=disable",
                                     "--compress-streams=n", "--encrypt", "u", "o"};
    args.insert(args.end(), level.begin(), level.end());
    args.insert(args.end(), {"--", plain, file});
    ASSERT_TRUE(qpdf(args));
    auto encryption = read_encryption(file, "o");
    ASSERT_TRUE(encryption);
    auto handler = authenticate(encryption->dictionary, encryption->first_id, "u");
    ASSERT_TRUE(handler);
    const SecurityHandler& h = **handler;
    const bool filters = h.dictionary().v >= 4;

    // qpdf may renumber: find the objects through the trailer and the catalog.
    const PdfValue trailer = MiniParser(*qpdf({"--password=u", "--show-object=trailer", file})).value();
    const auto info_number = static_cast<std::uint32_t>(trailer.find("Info")->number);
    const auto root_number = static_cast<std::uint32_t>(trailer.find("Root")->number);
    const PdfValue root = MiniParser(
        *qpdf({"--password=u", "--show-object=" + std::to_string(root_number), file})).value();
    const auto stream_number = static_cast<std::uint32_t>(root.find("TestData")->number);

    const std::string bytes = testing::read_file(file);
    auto object_text = [&](std::uint32_t number) {
      const std::string header = "\n" + std::to_string(number) + " 0 obj";
      const std::size_t at = bytes.find(header);
      EXPECT_NE(at, std::string::npos);
      return std::string_view(bytes).substr(at + header.size());
    };

    const PdfValue info = MiniParser(object_text(info_number)).value();
    const ByteVector stored_title = string_bytes(info.find("Title"));
    const CryptMethod string_method = filters ? h.filter_table().string_method : CryptMethod::Rc4;
    EXPECT_EQ(crypt_object_data(h, string_method, info_number, 0, stored_title, Direction::Decrypt),
              bytes_of(title));

    const std::string_view stream_text = object_text(stream_number);
    MiniParser parser(stream_text);
    const PdfValue stream_dict = parser.value();
    std::size_t data_at = stream_text.find("stream", parser.position()) + 6;
    if (stream_text[data_at] == '\r') ++data_at;
    ++data_at;
    const auto length = static_cast<std::size_t>(stream_dict.find("Length")->number);
    const ByteSpan stored_stream = as_bytes(stream_text.substr(data_at, length));
    const CryptMethod stream_method = filters ? h.filter_table().stream_method : CryptMethod::Rc4;
    EXPECT_EQ(crypt_object_data(h, stream_method, stream_number, 0, stored_stream, Direction::Decrypt),
              bytes_of(content));
  }
}

}  // namespace
}  // namespace pdfdrell::crypt
