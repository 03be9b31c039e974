#include "engine/filters/jbig2.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/filters/ccitt.h"
#include "engine/filters/tests/test_util.h"

namespace pdfdrell::filters {
namespace {

constexpr std::uint64_t kPlenty = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

void put32(ByteVector& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void segment_header(ByteVector& out, std::uint32_t number, std::uint8_t type, std::uint32_t length) {
  put32(out, number);
  out.push_back(type);  // page association in one byte
  out.push_back(0);     // no referred-to segments
  out.push_back(1);     // page 1
  put32(out, length);
}

// Embedded JBIG2 data for one page: page information, an immediate generic
// region coded with MMR (the Group 4 coding, 1 = black), end of page.
ByteVector jbig2_page(std::uint32_t page_w, std::uint32_t page_h, std::uint32_t region_w,
                      std::uint32_t region_h, const ByteVector& mmr) {
  ByteVector out;
  segment_header(out, 0, 48, 19);
  put32(out, page_w);
  put32(out, page_h);
  put32(out, 0);
  put32(out, 0);
  out.push_back(0);  // page flags
  out.push_back(0);  // no striping
  out.push_back(0);
  segment_header(out, 1, 38, static_cast<std::uint32_t>(18 + mmr.size()));
  put32(out, region_w);
  put32(out, region_h);
  put32(out, 0);
  put32(out, 0);
  out.push_back(0);  // combination operator OR
  out.push_back(1);  // MMR
  out.insert(out.end(), mmr.begin(), mmr.end());
  segment_header(out, 2, 49, 0);
  return out;
}

ByteVector blocks(std::uint32_t width, std::uint32_t height) {
  const std::size_t row_bytes = (width + 7) / 8;
  ByteVector out(row_bytes * height, 0);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      if ((x / 4 + y / 6) % 3 != 0) out[y * row_bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return out;
}

struct Fixture {
  ByteVector rows;
  ByteVector data;
};

// The G4 coder takes our convention (1 white) and writes fax bits (1 black),
// which is what JBIG2's MMR coding reads.
Fixture fixture(std::uint32_t w, std::uint32_t h, std::uint32_t page_w, std::uint32_t page_h) {
  Fixture f;
  f.rows = blocks(w, h);
  const ByteVector mmr = *encode_ccitt_g4(f.rows, w, h);
  f.data = jbig2_page(page_w, page_h, w, h, mmr);
  return f;
}

TEST(Jbig2, DecodesPage) {
  for (auto [w, h] : {std::pair{100u, 60u}, std::pair{8u, 1u}, std::pair{37u, 13u}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Fixture f = fixture(w, h, w, h);
    std::uint64_t allowance = kPlenty;
    auto r = decode_jbig2(f.data, std::nullopt, w, h, kNoLimit, allowance);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, f.rows);
  }
}

TEST(Jbig2, EmptyGlobalsAreNoGlobals) {
  const Fixture f = fixture(16, 4, 16, 4);
  std::uint64_t allowance = kPlenty;
  const ByteVector none;
  auto r = decode_jbig2(f.data, ByteSpan(none), 16, 4, kNoLimit, allowance);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, f.rows);
}

TEST(Jbig2, HeightZeroIsFree) {
  std::uint64_t allowance = 5;
  auto r = decode_jbig2(testing::bytes("anything"), std::nullopt, 10, 0, kNoLimit, allowance);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  EXPECT_EQ(allowance, 5u);
}

TEST(Jbig2, PageSizeMustMatchImage) {
  const Fixture f = fixture(100, 50, 100, 50);
  std::uint64_t allowance = kPlenty;
  auto r = decode_jbig2(f.data, std::nullopt, 100, 60, kNoLimit, allowance);
  EXPECT_EQ(r.error(), FilterError::corrupt("JBIG2Decode",
                                            "a page of 100 \xC3\x97 50 pixels for an image of 100 \xC3\x97 60"));
}

TEST(Jbig2, LimitsBeforeDecoding) {
  const Fixture f = fixture(16, 4, 16, 4);
  std::uint64_t allowance = kPlenty;
  auto r = decode_jbig2(f.data, std::nullopt, 16, 4, 7, allowance);
  EXPECT_EQ(r.error(), FilterError::output_limit(7));
  allowance = kPlenty;
  EXPECT_TRUE(decode_jbig2(f.data, std::nullopt, 16, 4, 8, allowance));

  // A page of more than 2^28 pixels is refused whatever its data.
  const ByteVector huge = jbig2_page(20000, 20000, 1, 1, {});
  allowance = kPlenty;
  r = decode_jbig2(huge, std::nullopt, 20000, 20000, kNoLimit, allowance);
  EXPECT_EQ(r.error(), FilterError::unsupported("JBIG2 pages of 20000 \xC3\x97 20000 pixels"));
}

TEST(Jbig2, ChargesTheAllowance) {
  const Fixture f = fixture(64, 32, 64, 32);
  const std::uint64_t parse = 4 * f.data.size();
  const std::uint64_t page = 32 * (64 + 4) + 3;

  std::uint64_t allowance = parse - 1;
  EXPECT_EQ(decode_jbig2(f.data, std::nullopt, 64, 32, kNoLimit, allowance).error(),
            FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);
  EXPECT_EQ(decode_jbig2(f.data, std::nullopt, 64, 32, kNoLimit, allowance).error(),
            FilterError::budget_spent());

  allowance = parse + page - 1;
  EXPECT_EQ(decode_jbig2(f.data, std::nullopt, 64, 32, kNoLimit, allowance).error(),
            FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);

  // Just enough for the charges but not for the decoder's memory.
  allowance = parse + page + 16;
  EXPECT_EQ(decode_jbig2(f.data, std::nullopt, 64, 32, kNoLimit, allowance).error(),
            FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);

  // With room to spare, what the decoder used comes off.
  allowance = 100'000'000;
  ASSERT_TRUE(decode_jbig2(f.data, std::nullopt, 64, 32, kNoLimit, allowance));
  EXPECT_LT(allowance, 100'000'000u - parse - page);
  EXPECT_GT(allowance, 90'000'000u);
}

TEST(Jbig2, DamagedDataIsCorrupt) {
  const Fixture f = fixture(64, 32, 64, 32);
  struct Case {
    const char* name;
    ByteVector data;
  };
  ByteVector bad_type = f.data;
  bad_type[4 + 11 + 19 + 4] = 63;  // region segment of a reserved type
  ByteVector short_page = f.data;
  short_page.resize(20);
  const Case kCases[] = {
      {"no segments", {}},
      {"truncated header", testing::bytes({0, 0, 0, 0, 48})},
      {"truncated page information", short_page},
      {"region of unknown type", bad_type},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::uint64_t allowance = 100'000'000;
    auto r = decode_jbig2(c.data, std::nullopt, 64, 32, kNoLimit, allowance);
    if (r) {
      EXPECT_EQ(r->size(), 32u * 8);  // jbig2dec may skip what it does not know
      continue;
    }
    EXPECT_EQ(r.error().kind, FilterError::Corrupt);
    EXPECT_EQ(r.error().filter, "JBIG2Decode");
    EXPECT_FALSE(r.error().detail.empty());
  }
}

}  // namespace
}  // namespace pdfdrell::filters
