#include "engine/base/secure_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell {
namespace {

// Sizes around getrandom's 256-byte single-call guarantee, where short reads start.
TEST(SecureRandom, FillsEveryByteAndDiffersBetweenCalls) {
  for (std::size_t size : {1u, 32u, 256u, 257u, 4096u}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> a(size), b(size);
    ASSERT_TRUE(fill_secure_random(a));
    ASSERT_TRUE(fill_secure_random(b));
    if (size >= 32) {
      EXPECT_NE(a, b);
      // A byte never written would stay zero; 4096 zero bytes in a row do not happen.
      EXPECT_FALSE(std::all_of(a.end() - 32, a.end(), [](std::uint8_t x) { return x == 0; }));
    }
  }
  EXPECT_TRUE(fill_secure_random({}));
}

TEST(SecureWipe, ZeroesTheBytes) {
  std::array<std::uint8_t, 40> key;
  key.fill(0xA5);
  secure_wipe(key.data() + 1, 38);
  EXPECT_EQ(key.front(), 0xA5);
  EXPECT_EQ(key.back(), 0xA5);
  EXPECT_TRUE(std::all_of(key.begin() + 1, key.end() - 1, [](std::uint8_t x) { return x == 0; }));
  secure_wipe(nullptr, 0);
  ByteVector v(5, 7);
  secure_wipe(v);
  EXPECT_EQ(v, ByteVector(5, 0));
}

}  // namespace
}  // namespace pdfdrell
