#include "engine/cos/decode_budget.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/parser.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kGiB = 1073741824;

Stream raw_stream(std::size_t n) { return Stream::make(Dictionary(), ByteVector(n, 'x')); }

// A Flate stream that inflates to `n` zero bytes.
Stream flate_of(std::size_t n) { return make_flate_stream(Dictionary(), ByteVector(n, 0)); }

std::string text(const CosError& e) { return e.message(); }
std::string over(std::uint64_t n) {
  return "stream data could not be decoded: decoded output exceeds the limit of " +
         std::to_string(n) + " bytes";
}

TEST(DecodeBudget, DefaultSize) {
  const DecodeBudget b = DecodeBudget::default_budget();
  EXPECT_EQ(b.limit(), 268435456u);
  EXPECT_EQ(b.remaining(), 268435456u);
  EXPECT_EQ(b.count_limit(), 50000u);
  EXPECT_EQ(b.refused(), 0u);
}

TEST(DecodeBudget, SpentBudgetRefusesFurtherDecodes) {
  const Document document = Document::create();
  DecodeBudget b = DecodeBudget::create(1 << 20, 10);
  const auto first = b.decode_stream_strict(document, flate_of(3 << 20));
  ASSERT_FALSE(first);
  EXPECT_EQ(text(first.error()), over(1 << 20));
  EXPECT_EQ(b.remaining(), 0u);
  EXPECT_EQ(b.refused(), 1u);

  // Nothing is decoded any more, not even ten raw bytes...
  const auto second = b.decode_stream(document, raw_stream(10), kUnboundedDecode);
  ASSERT_FALSE(second);
  EXPECT_EQ(text(second.error()), over(1 << 20));
  EXPECT_EQ(b.refused(), 2u);
  // ...but an empty stream still is.
  const auto empty = b.decode_stream(document, raw_stream(0), kUnboundedDecode);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->bytes.empty());
  EXPECT_EQ(b.refused(), 2u);
}

TEST(DecodeBudget, PerCallLimitBelowWhatIsLeft) {
  const Document document = Document::create();
  DecodeBudget b = DecodeBudget::create(10000, 10);
  const auto r = b.decode_stream(document, flate_of(5000), 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(text(r.error()), over(1000));
  EXPECT_EQ(b.remaining(), 9000u);
  EXPECT_EQ(b.refused(), 0u);

  // A success is charged what the filters produced.
  const auto ok = b.decode_stream(document, flate_of(5000), 6000);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->bytes.size(), 5000u);
  EXPECT_EQ(b.remaining(), 4000u);
}

TEST(DecodeBudget, PerCallLimitAtWhatIsLeftSpendsTheBudget) {
  const Document document = Document::create();
  DecodeBudget b = DecodeBudget::create(10000, 10);
  const auto r = b.decode_stream(document, flate_of(20000), 10000);
  ASSERT_FALSE(r);
  EXPECT_EQ(text(r.error()), over(10000));
  EXPECT_EQ(b.remaining(), 0u);
  EXPECT_EQ(b.refused(), 1u);
}

// Decoders standing in for large outputs.
Expected<DecodedData, CountedDecodeFailure> over_every_limit(const Stream&, std::uint64_t limit) {
  return make_unexpected(CountedDecodeFailure{
      filters::FilterError::output_limit(std::min(limit, kGiB)), std::min(limit, kGiB)});
}
Expected<DecodedData, CountedDecodeFailure> corrupt(const Stream&, std::uint64_t) {
  return make_unexpected(CountedDecodeFailure{filters::FilterError::corrupt("FlateDecode", "bad"), 70});
}

TEST(DecodeBudget, DecodeWithCharges) {
  const Stream s = raw_stream(4);
  {
    DecodeBudget b = DecodeBudget::create(1000, 1);
    const auto r = b.decode_with(s, kUnboundedDecode, &corrupt);
    ASSERT_FALSE(r);
    EXPECT_EQ(text(r.error()), "stream data could not be decoded: FlateDecode: corrupt data: bad");
    EXPECT_EQ(b.remaining(), 930u);
    EXPECT_EQ(b.refused(), 0u);
  }
  {
    // An operation without bound that meets the cap of every decode keeps
    // its budget for the next streams.
    DecodeBudget b = DecodeBudget::create(kUnboundedDecode, 1);
    const auto r = b.decode_with(s, kUnboundedDecode, &over_every_limit);
    ASSERT_FALSE(r);
    EXPECT_EQ(text(r.error()), over(kGiB));
    EXPECT_EQ(b.remaining(), kUnboundedDecode - kGiB);
    EXPECT_EQ(b.refused(), 0u);
  }
}

TEST(DecodeBudget, ScaledAllowanceGrowsWithTheChain) {
  const Document document = Document::create();
  // Three filters, each producing at most 500 bytes, more than that in all.
  Dictionary dict;
  dict.set("Filter", *parse_object(as_bytes("[/AHx /AHx /RL]")));
  std::string rl;  // 100 runs of 4 bytes
  for (int i = 0; i < 100; ++i) rl += std::string("\xFD", 1) + "a";
  rl += "\x80";
  std::string hex1;
  for (unsigned char c : rl) {
    static const char* d = "0123456789ABCDEF";
    hex1 += d[c >> 4];
    hex1 += d[c & 15];
  }
  std::string hex2;
  for (unsigned char c : hex1) {
    static const char* d = "0123456789ABCDEF";
    hex2 += d[c >> 4];
    hex2 += d[c & 15];
  }
  const Stream s = Stream::make(dict, ByteVector(hex2.begin(), hex2.end()));
  DecodeBudget b = DecodeBudget::create(100000, 1);
  const auto r = b.decode_stream_scaled(document, s, 500);
  ASSERT_TRUE(r) << text(r.error());
  EXPECT_EQ(r->size(), 400u);
  EXPECT_EQ(b.remaining(), 100000u - (hex1.size() + rl.size() + 400));

  // A single filter over the per-filter limit.
  DecodeBudget c = DecodeBudget::create(100000, 1);
  const auto one = c.decode_stream_scaled(document, flate_of(5000), 1000);
  ASSERT_FALSE(one);
  EXPECT_EQ(text(one.error()), over(1000));
  EXPECT_EQ(c.refused(), 0u);

  // No filter: the per-filter limit is the allowance.
  DecodeBudget d = DecodeBudget::create(100000, 1);
  EXPECT_TRUE(d.decode_stream_scaled(document, raw_stream(1000), 1000));
  EXPECT_EQ(d.remaining(), 99000u);
  const auto big = d.decode_stream_scaled(document, raw_stream(1001), 1000);
  ASSERT_FALSE(big);
  EXPECT_EQ(text(big.error()), over(1000));
  EXPECT_EQ(d.remaining(), 98000u);
}

TEST(DecodeBudget, ContentStreams) {
  Document document = Document::create();
  document.set_object(10, 0, Object(raw_stream(3)));
  Array contents{Object(ObjectId{10, 0}), Object(5), Object(raw_stream(4))};
  DecodeBudget b = DecodeBudget::default_budget();
  const auto results = b.decode_contents(document, Object(contents));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]->size(), 3u);
  EXPECT_EQ(results[1]->size(), 4u);
  EXPECT_EQ(b.decode_content_streams(document, Object(ObjectId{10, 0})).size(), 1u);
  EXPECT_TRUE(b.decode_content_streams(document, Object(Dictionary())).empty());
  EXPECT_EQ(b.remaining(), 268435456u - 10);
}

}  // namespace
}  // namespace pdfdrell::cos
