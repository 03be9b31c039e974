#include "engine/filters/ccitt.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "engine/filters/tests/test_util.h"

namespace pdfdrell::filters {
namespace {

using testing::bytes;

constexpr std::uint64_t kPlenty = std::numeric_limits<std::uint64_t>::max();

// Rows of an image in our convention, padding bits cleared.
ByteVector image(std::uint32_t width, std::uint32_t height, std::uint32_t seed, int kind) {
  const std::size_t row_bytes = (width + 7) / 8;
  ByteVector out(row_bytes * height);
  if (kind == 0) out = testing::noise(out.size(), seed);
  if (kind == 1) std::fill(out.begin(), out.end(), 0xFF);  // white
  if (kind == 2) std::fill(out.begin(), out.end(), 0x00);  // black
  if (kind == 3) {  // blocks, the kind of thing fax coding is made for
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        if (((x / 5) + (y / 3)) % 2) out[y * row_bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  if (width % 8) {
    for (std::size_t i = row_bytes - 1; i < out.size(); i += row_bytes)
      out[i] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
  }
  return out;
}

CcittParams g4(std::int64_t columns, std::int64_t rows) {
  CcittParams p;
  p.k = -1;
  p.columns = columns;
  p.rows = rows;
  return p;
}

TEST(CcittEncode, RefusesSizes) {
  const ByteVector one_row(4096, 0xFF);
  auto r = encode_ccitt_g4(one_row, 0, 1);
  EXPECT_EQ(r.error(), FilterError::unsupported("CCITT Group 4 encoding of rows 0 samples wide"));
  r = encode_ccitt_g4(one_row, 32768, 1);
  EXPECT_EQ(r.error(), FilterError::unsupported("CCITT Group 4 encoding of rows 32768 samples wide"));
  EXPECT_TRUE(encode_ccitt_g4(one_row, 32767, 1));
  r = encode_ccitt_g4(one_row, 8, 0);
  EXPECT_EQ(r.error(), FilterError::unsupported("CCITT Group 4 encoding of an image without rows"));
  r = encode_ccitt_g4(ByteVector(10), 40, 3);
  EXPECT_EQ(r.error(), FilterError::corrupt("CCITTFaxDecode", "10 bytes for 3 rows of 40 samples"));
  EXPECT_TRUE(encode_ccitt_g4(ByteVector(16), 40, 3));  // extra bytes are ignored
}

TEST(CcittEncode, EndsWithEndOfBlock) {
  auto coded = encode_ccitt_g4(image(16, 4, 0, 1), 16, 4);
  ASSERT_TRUE(coded);
  // All-white rows are one V0 bit each: 4 bits, then EOFB (24 bits) and zero fill.
  EXPECT_EQ(*coded, bytes({0xF0, 0x01, 0x00, 0x10}));
}

TEST(Ccitt, RoundTrips) {
  struct Case {
    std::uint32_t width, height;
    int kind;
  };
  const Case kCases[] = {{1, 1, 0}, {7, 3, 0},   {8, 8, 0},    {13, 40, 0},  {100, 50, 3},
                         {1728, 20, 0}, {64, 9, 1}, {64, 9, 2}, {333, 77, 3}, {2000, 3, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " kind " + std::to_string(c.kind));
    const ByteVector rows = image(c.width, c.height, c.width * 31 + c.height, c.kind);
    auto coded = encode_ccitt_g4(rows, c.width, c.height);
    ASSERT_TRUE(coded);
    std::uint64_t allowance = kPlenty;
    auto decoded = decode_ccitt(*coded, g4(c.width, c.height), c.height, allowance);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, rows);
  }
}

TEST(Ccitt, PaddingBitsOfInputAreIgnoredAndOutputZero) {
  ByteVector rows = image(5, 2, 0, 3);
  ByteVector dirty = rows;
  for (auto& b : dirty) b |= 0x07;
  auto coded = encode_ccitt_g4(dirty, 5, 2);
  ASSERT_TRUE(coded);
  EXPECT_EQ(*coded, *encode_ccitt_g4(rows, 5, 2));
  std::uint64_t allowance = kPlenty;
  CcittParams p = g4(5, 2);
  p.black_is_1 = true;
  auto decoded = decode_ccitt(*coded, p, 2, allowance);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ((*decoded)[i], static_cast<std::uint8_t>(~rows[i] & 0xF8));
}

TEST(Ccitt, RowsAreBoundedByHeightAndRowsParameter) {
  const ByteVector rows = image(24, 60, 3, 0);
  const ByteVector coded = *encode_ccitt_g4(rows, 24, 60);
  struct Case {
    std::int64_t rows_param;
    std::uint32_t height;
    std::size_t expected_rows;
  };
  const Case kCases[] = {{100, 50, 50}, {0, 50, 50}, {20, 50, 20}, {-3, 60, 60}, {std::int64_t{1} << 33, 30, 30}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rows_param);
    std::uint64_t allowance = kPlenty;
    auto decoded = decode_ccitt(coded, g4(24, c.rows_param), c.height, allowance);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), c.expected_rows * 3);
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), rows.begin()));
  }
}

TEST(Ccitt, CutDataGivesEarlierRows) {
  const ByteVector rows = image(200, 100, 0, 3);
  ByteVector coded = *encode_ccitt_g4(rows, 200, 100);
  coded.resize(coded.size() / 2);
  std::uint64_t allowance = kPlenty;
  auto decoded = decode_ccitt(coded, g4(200, 100), 100, allowance);
  ASSERT_TRUE(decoded);
  EXPECT_GT(decoded->size(), 0u);
  EXPECT_LT(decoded->size(), rows.size());
  EXPECT_EQ(decoded->size() % 25, 0u);
  // Rows before the cut are right (the row at the cut may be partial).
  const std::size_t sure = decoded->size() - 25;
  EXPECT_TRUE(std::equal(decoded->begin(), decoded->begin() + static_cast<std::ptrdiff_t>(sure), rows.begin()));

  allowance = kPlenty;
  decoded = decode_ccitt(bytes({0xFF, 0x00, 0x13}), g4(200, 100), 100, allowance);
  ASSERT_TRUE(decoded);  // garbage is never an error
}

TEST(Ccitt, ChargesBeforeWork) {
  const ByteVector coded = *encode_ccitt_g4(image(16, 10, 0, 3), 16, 10);
  const std::uint64_t charge = 10 * 2 + 4 * coded.size();
  std::uint64_t allowance = charge;
  EXPECT_TRUE(decode_ccitt(coded, g4(16, 0), 10, allowance));
  EXPECT_EQ(allowance, 0u);
  allowance = charge - 1;
  EXPECT_EQ(decode_ccitt(coded, g4(16, 0), 10, allowance).error(), FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);

  allowance = 1'000'000'000;
  auto r = decode_ccitt(coded, g4(2'000'000, 0), 10, allowance);
  EXPECT_EQ(r.error(), FilterError::unsupported("CCITT fax rows 2000000 samples wide"));
  EXPECT_EQ(allowance, 1'000'000'000u - 10 * 250'000 - 4 * coded.size());

  allowance = 1000;
  r = decode_ccitt(coded, g4(0, 0), 10, allowance);  // no rows to pay for, only the data
  EXPECT_EQ(r.error(), FilterError::unsupported("CCITT fax rows 0 samples wide"));
  EXPECT_EQ(allowance, 1000u - 4 * coded.size());

  allowance = 1000;
  r = decode_ccitt(coded, g4(16, 0), 0, allowance);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
}

TEST(Ccitt, DecodesOnSeveralThreadsAtOnce) {
  const ByteVector rows = image(300, 120, 5, 0);
  const ByteVector coded = *encode_ccitt_g4(rows, 300, 120);
  std::vector<int> ok(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < ok.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        std::uint64_t allowance = kPlenty;
        auto decoded = decode_ccitt(coded, g4(300, 0), 120, allowance);
        ok[t] += decoded && *decoded == rows;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int n : ok) EXPECT_EQ(n, 20);
}

}  // namespace
}  // namespace pdfdrell::filters
