#include "engine/base/keyed_hash.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <unordered_set>

namespace pdfdrell {
namespace {

std::array<std::uint8_t, 8> le(std::uint64_t v) {
  std::array<std::uint8_t, 8> out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return out;
}

TEST(SipHash, ReferenceValues) {
  // The SipHash-2-4 reference vectors (key 00..0f, messages 00, 00 01, ...):
  // the rounds and the message layout are those of SipHash-1-3 too.
  const SipKey key{0x0706050403020100, 0x0f0e0d0c0b0a0908};
  std::array<std::uint8_t, 15> message{};
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i);
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  };
  for (const Case c : {Case{0, 0x726fdb47dd0e0e31}, Case{1, 0x74f839c593dc67fd},
                       Case{7, 0xab0200f58b01d137}, Case{8, 0x93f5f5799a932462},
                       Case{15, 0xa129ca6149be45e5}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(siphash(2, 4, key, ByteSpan(message.data(), c.length)), c.hash);
  }
}

TEST(KeyedHash, IntegerFormsHashTheirLittleEndianBytes) {
  const SipKey& key = process_hash_key();
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x0123456789ABCDEF},
                          ~std::uint64_t{0}}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(keyed_hash(v), siphash(1, 3, key, le(v)));
    std::array<std::uint8_t, 16> pair{};
    const auto a = le(v), b = le(v ^ 0x5555);
    std::copy(a.begin(), a.end(), pair.begin());
    std::copy(b.begin(), b.end(), pair.begin() + 8);
    EXPECT_EQ(keyed_hash(v, v ^ 0x5555), siphash(1, 3, key, pair));
  }
  EXPECT_EQ(KeyedHash{}(std::string_view("Type")), keyed_hash(as_bytes("Type")));
}

// The key is drawn at random: two keys differ, and the process key is not
// the all-zero key that an unseeded hash would amount to.
TEST(KeyedHash, KeysAreRandom) {
  const SipKey a = random_sip_key(), b = random_sip_key();
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  const SipKey& p = process_hash_key();
  EXPECT_FALSE(p.k0 == 0 && p.k1 == 0);
  EXPECT_NE(keyed_hash(std::uint64_t{1}), siphash(1, 3, SipKey{}, le(1)));
}

// Dense object numbers, as a file has them, spread over a table's buckets
// the same as any other keys: no bucket collects many of them.
TEST(KeyedHash, SpreadsDenseIntegers) {
  std::unordered_set<std::uint32_t, KeyedHash> set;
  for (std::uint32_t n = 0; n < 4096; ++n) set.insert(n * 4096);  // multiples that collide under identity
  std::size_t longest = 0;
  for (std::size_t b = 0; b < set.bucket_count(); ++b) longest = std::max(longest, set.bucket_size(b));
  EXPECT_LT(longest, 16u);
}

}  // namespace
}  // namespace pdfdrell
