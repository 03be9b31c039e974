#include "engine/crypt/ciphers.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/crypt/tests/test_bytes.h"

namespace pdfdrell::crypt {
namespace {

using test_support::bytes_of;
using test_support::from_hex;
using test_support::to_hex;

constexpr std::array<std::uint8_t, 16> kIv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::array<std::uint8_t, 16> kZeroIv{};

// NIST SP 800-38A, F.2.1 and F.2.5: the first two blocks of CBC-AES128 and CBC-AES256.
const std::string_view kSp80038aPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";

TEST(Aes, MatchesPublishedCbcVectors) {
  struct Case {
    std::string_view key, cipher;
  };
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ByteVector key = from_hex(c.key);
    const ByteVector plain = from_hex(kSp80038aPlain);
    EXPECT_EQ(to_hex(aes_cbc_encrypt(key, kIv, plain, false)), c.cipher);
    EXPECT_EQ(aes_cbc_decrypt(key, kIv, from_hex(c.cipher), false), plain);
  }
}

TEST(Aes, KeyLengthSelectsTheCipher) {
  const ByteVector plain = from_hex(kSp80038aPlain);
  const ByteVector key128 = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
  const ByteVector key256 =
      from_hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");

  // A longer key than 16 but shorter than 32 still means AES-128 with 16 bytes.
  ByteVector key20 = key128;
  key20.insert(key20.end(), {1, 2, 3, 4});
  EXPECT_EQ(aes_cbc_encrypt(key20, kIv, plain, false), aes_cbc_encrypt(key128, kIv, plain, false));

  // A 40-byte key is AES-256 with its first 32 bytes.
  ByteVector key40 = key256;
  key40.insert(key40.end(), 8, 0xAB);
  EXPECT_EQ(aes_cbc_encrypt(key40, kIv, plain, false), aes_cbc_encrypt(key256, kIv, plain, false));

  // A 10-byte key is AES-128 with six zero bytes after it.
  const ByteVector key10 = from_hex("00112233445566778899");
  ByteVector key10_extended = key10;
  key10_extended.resize(16, 0);
  EXPECT_EQ(aes_cbc_encrypt(key10, kIv, plain, false),
            aes_cbc_encrypt(key10_extended, kIv, plain, false));
  EXPECT_NE(aes_cbc_encrypt(key10, kIv, plain, false), aes_cbc_encrypt(key128, kIv, plain, false));
}

TEST(Aes, PaddingOnEncrypt) {
  const ByteVector key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
  struct Case {
    std::size_t in;
    bool pad;
    std::size_t out;
    std::uint8_t fill;
  };
  const Case cases[] = {
      {16, true, 32, 0x10}, {0, true, 16, 0x10}, {5, true, 16, 11},
      {20, false, 32, 0},   {16, false, 16, 0},  {0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in << " bytes, pad " << c.pad);
    const ByteVector data(c.in, 0x41);
    const ByteVector cipher = aes_cbc_encrypt(key, kIv, data, c.pad);
    ASSERT_EQ(cipher.size(), c.out);
    const ByteVector plain = aes_cbc_decrypt(key, kIv, cipher, false);
    ByteVector expected = data;
    expected.resize(c.out, c.fill);
    EXPECT_EQ(plain, expected);
    if (c.pad) {
      EXPECT_EQ(aes_cbc_decrypt(key, kIv, cipher, true), data);
    }
  }
}

TEST(Aes, DecryptDropsPartialBlockAndKeepsBadPadding) {
  const ByteVector key = from_hex("000102030405060708090a0b0c0d0e0f");
  // 31 bytes: one block decrypted, 15 dropped.
  const ByteVector two_blocks = aes_cbc_encrypt(key, kIv, ByteVector(32, 7), false);
  const ByteVector truncated(two_blocks.begin(), two_blocks.begin() + 31);
  EXPECT_EQ(aes_cbc_decrypt(key, kIv, truncated, false), ByteVector(16, 7));
  EXPECT_TRUE(aes_cbc_decrypt(key, kIv, ByteVector(15, 1), true).empty());

  auto block_ending = [](std::initializer_list<std::uint8_t> tail, std::uint8_t before) {
    ByteVector b(16 - tail.size(), before);
    b.insert(b.end(), tail);
    return b;
  };
  struct Case {
    const char* what;
    ByteVector plain;
    std::size_t kept;
  };
  const Case cases[] = {
      {"ends in 0x00", block_ending({0x00}, 1), 16},
      {"ends above 0x10", block_ending({0x11}, 0x11), 16},
      {"0x03 after other bytes", block_ending({0x01, 0x03}, 0x03), 16},
      {"valid 0x03", block_ending({0x03, 0x03, 0x03}, 9), 13},
      {"whole block of 0x10", ByteVector(16, 0x10), 0},
      {"0x01", block_ending({0x01}, 0xFF), 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ByteVector cipher = aes_cbc_encrypt(key, kIv, c.plain, false);
    const ByteVector out = aes_cbc_decrypt(key, kIv, cipher, true);
    EXPECT_EQ(out, ByteVector(c.plain.begin(), c.plain.begin() + static_cast<long>(c.kept)));
  }
}

TEST(Aes, InputIsNotChanged) {
  const ByteVector key(16, 1);
  const ByteVector data(32, 9);
  const ByteVector copy = data;
  (void)aes_cbc_encrypt(key, kZeroIv, data, true);
  (void)aes_cbc_decrypt(key, kZeroIv, data, true);
  (void)rc4(key, data);
  EXPECT_EQ(data, copy);
}

TEST(Rc4, PublishedVectors) {
  struct Case {
    std::string_view key, plain, cipher;
  };
  const Case cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ByteVector cipher = rc4(bytes_of(c.key), bytes_of(c.plain));
    EXPECT_EQ(to_hex(cipher), c.cipher);
    EXPECT_EQ(rc4(bytes_of(c.key), cipher), bytes_of(c.plain));
  }
}

TEST(Rc4, EmptyKeyAndEmptyData) {
  EXPECT_EQ(rc4({}, bytes_of("unchanged")), bytes_of("unchanged"));
  EXPECT_TRUE(rc4(bytes_of("key"), {}).empty());
}

}  // namespace
}  // namespace pdfdrell::crypt
