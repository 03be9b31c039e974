#include "engine/filters/chain.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/filters/ascii.h"
#include "engine/filters/flate.h"
#include "engine/filters/tests/test_util.h"

namespace pdfdrell::filters {
namespace {

using testing::bytes;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

std::vector<FilterSpec> chain_of(std::initializer_list<FilterKind> kinds) {
  std::vector<FilterSpec> chain;
  for (const FilterKind& k : kinds) chain.push_back({k});
  return chain;
}

TEST(Chain, EightFlateStagesDecodeNineAreRefused) {
  ByteVector data = bytes("eight times compressed");
  for (int i = 0; i < 8; ++i) data = flate_encode(data);
  std::vector<FilterSpec> chain(8, FilterSpec{FilterKind::Flate});
  auto r = decode_stream(chain, data, kNoLimit, std::nullopt, true, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data, bytes("eight times compressed"));

  chain.push_back({FilterKind::Flate});
  r = decode_stream(chain, bytes("not even flate"), kNoLimit, std::nullopt, true, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error, FilterError::unsupported("a chain of 9 filters"));
  EXPECT_EQ(r.error().work, 0u);
}

TEST(Chain, RefusesKindsItDoesNotDecode) {
  struct Case {
    std::vector<FilterSpec> chain;
    std::string_view text;
  };
  const Case kCases[] = {
      {chain_of({FilterKind::Flate, FilterKind::Dct}), "DCTDecode"},
      {chain_of({FilterKind::Crypt}), "Crypt"},
      {chain_of({FilterKind::Jpx}), "JPXDecode"},
      {chain_of({FilterKind::AsciiHex, FilterKind::Jbig2}), "JBIG2Decode"},
      {chain_of({FilterKind::CcittFax}), "CCITTFaxDecode"},
      {chain_of({FilterKind::from_name("flatedecode")}), "flatedecode"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto r = decode_stream(c.chain, bytes("414243"), kNoLimit, std::nullopt, false, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().error, FilterError::unsupported(std::string(c.text)));
    auto checked = check_filter_chain(c.chain);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), r.error().error);
  }
}

TEST(Chain, EmptyChainCopiesWithoutLimit) {
  auto r = decode_stream({}, bytes("abcdef"), 2, 1, true, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data, bytes("abcdef"));
  EXPECT_EQ(r->work, 0u);
  EXPECT_FALSE(r->damaged);
  auto complete = decode_stream_complete({}, bytes("abcdef"), 2);
  ASSERT_TRUE(complete);
  EXPECT_EQ(*complete, bytes("abcdef"));
}

TEST(Chain, LimitIsExactForEveryStage) {
  const auto hex = chain_of({FilterKind::AsciiHex});
  auto r = decode_stream(hex, bytes("41424344>"), 4, std::nullopt, true, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data, bytes("ABCD"));
  r = decode_stream(hex, bytes("41424344>"), 3, std::nullopt, true, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error, FilterError::output_limit(3));
}

TEST(Chain, AllowanceStopsStageButLimitIsReported) {
  const ByteVector hex = ascii_hex_encode(ByteVector(20, 7));
  const auto chain = chain_of({FilterKind::AsciiHex});
  auto r = decode_stream(chain, hex, 1000, 10, true, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error, FilterError::output_limit(1000));

  std::uint64_t allowance = hex.size() + 10;
  auto charged = decode_stream_charged(chain, hex, 1000, allowance, true);
  ASSERT_FALSE(charged);
  EXPECT_EQ(charged.error(), FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);
}

TEST(Chain, LenientKeepsBytesBeforeDamageStrictFails) {
  const ByteVector flate = flate_encode(bytes("hidden"));
  ByteVector hex = ascii_hex_encode(flate);
  hex.pop_back();  // the ">"
  const std::size_t g_offset = hex.size();
  hex.push_back('G');
  hex.insert(hex.end(), {'0', '0'});
  const auto chain = chain_of({FilterKind::AsciiHex, FilterKind::Flate});

  auto lenient = decode_stream(chain, hex, kNoLimit, std::nullopt, false, false);
  ASSERT_TRUE(lenient);
  EXPECT_TRUE(lenient->damaged);
  EXPECT_EQ(lenient->data, bytes("hidden"));
  EXPECT_EQ(lenient->work, flate.size() + 6);

  auto strict = decode_stream(chain, hex, kNoLimit, std::nullopt, true, false);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().error,
            FilterError::corrupt("ASCIIHexDecode",
                                 "invalid character 0x47 at offset " + std::to_string(g_offset)));
  EXPECT_EQ(strict.error().work, flate.size());

  auto complete = decode_stream_complete(chain, hex, kNoLimit);
  ASSERT_FALSE(complete);
  EXPECT_EQ(complete.error(), strict.error().error);
}

TEST(Chain, PredictorRunsAfterFlateAndItsDamageIsLenient) {
  // Rows of 2 bytes with PNG Up; the third row has type 9.
  const ByteVector predicted = bytes({2, 1, 2, 2, 1, 1, 9, 0, 0});
  FilterSpec spec{FilterKind::Flate};
  spec.params.predictor = 12;
  spec.params.columns = 2;
  const std::vector<FilterSpec> chain{spec};
  const ByteVector data = flate_encode(predicted);
  auto lenient = decode_stream(chain, data, kNoLimit, std::nullopt, false, false);
  ASSERT_TRUE(lenient);
  EXPECT_TRUE(lenient->damaged);
  EXPECT_EQ(lenient->data, bytes({1, 2, 2, 3}));
  EXPECT_EQ(lenient->work, predicted.size());  // counted before the predictor

  auto strict = decode_stream(chain, data, kNoLimit, std::nullopt, true, false);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().error, FilterError::corrupt("FlateDecode", "invalid PNG filter type 9"));
}

TEST(Chain, PredictorIgnoredForOtherKinds) {
  FilterSpec spec{FilterKind::AsciiHex};
  spec.params.predictor = 12;
  const std::vector<FilterSpec> chain{spec};
  auto r = decode_stream(chain, bytes("0102"), kNoLimit, std::nullopt, true, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data, bytes({1, 2}));
}

TEST(Chain, ImageModeChargesFlateUpFront) {
  const auto flate = chain_of({FilterKind::Flate});
  const ByteVector data = flate_encode(testing::noise(40, 1));
  ASSERT_GT(data.size(), 50u);
  ByteVector input = data;
  input.resize(60, 0);
  auto r = decode_stream(flate, input, kNoLimit, 100, true, true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error, FilterError::budget_spent());
  EXPECT_EQ(r.error().work, 0u);

  // Enough allowance: the charge is twice the input plus the output.
  const ByteVector good = flate_encode(ByteVector(1000, 'a'));
  r = decode_stream(flate, good, kNoLimit, 10000, true, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->work, 2 * good.size() + 1000);
  // Outside image mode only the output counts.
  r = decode_stream(flate, good, kNoLimit, 10000, true, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->work, 1000u);
}

TEST(Chain, WorkOfTwoStagesAddsTheirOutputs) {
  const ByteVector inner = flate_encode(ByteVector(5000, 'b'));
  const ByteVector hex = ascii_hex_encode(inner);
  auto r = decode_stream(chain_of({FilterKind::AsciiHex, FilterKind::Flate}), hex, kNoLimit,
                         std::nullopt, true, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->work, inner.size() + 5000);
}

TEST(Chain, ChargedDecodeSpendsTheAllowance) {
  const auto hex = chain_of({FilterKind::AsciiHex});
  std::uint64_t allowance = 100;
  auto r = decode_stream_charged(hex, bytes("414243>"), kNoLimit, allowance, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, bytes("ABC"));
  EXPECT_EQ(allowance, 100u - 7 - 3);

  // Too little for the input: spent, and it stays spent.
  allowance = 5;
  r = decode_stream_charged(hex, bytes("414243>"), kNoLimit, allowance, true);
  EXPECT_EQ(r.error(), FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);
  r = decode_stream_charged(hex, bytes("4"), kNoLimit, allowance, true);
  EXPECT_EQ(r.error(), FilterError::budget_spent());
  // Chain checks still come first.
  r = decode_stream_charged(chain_of({FilterKind::Dct}), bytes("4"), kNoLimit, allowance, true);
  EXPECT_EQ(r.error(), FilterError::unsupported("DCTDecode"));
  // An empty input with an empty chain costs nothing.
  r = decode_stream_charged({}, {}, kNoLimit, allowance, true);
  ASSERT_TRUE(r);
}

TEST(Chain, ChargedEmptyChainHonoursLimit) {
  std::uint64_t allowance = 100;
  auto r = decode_stream_charged({}, bytes("abcdef"), 5, allowance, true);
  EXPECT_EQ(r.error(), FilterError::output_limit(5));
  EXPECT_EQ(allowance, 94u);
  r = decode_stream_charged({}, bytes("abcde"), 5, allowance, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(allowance, 89u);
}

TEST(Chain, ChargedLimitVersusAllowance) {
  const auto hex = chain_of({FilterKind::AsciiHex});
  const ByteVector input = ascii_hex_encode(ByteVector(50, 1));  // 101 bytes
  // Plenty of allowance: the limit stopped it; the limit is charged.
  std::uint64_t allowance = 1000;
  auto r = decode_stream_charged(hex, input, 10, allowance, true);
  EXPECT_EQ(r.error(), FilterError::output_limit(10));
  EXPECT_EQ(allowance, 1000u - input.size() - 10);

  // Corrupt data in strict mode: the work before the damage is charged.
  allowance = 1000;
  r = decode_stream_charged(hex, bytes("4142x"), kNoLimit, allowance, true);
  EXPECT_EQ(r.error().kind, FilterError::Corrupt);
  EXPECT_EQ(allowance, 1000u - 5 - 2);
  // Lenient: damage is not an error and the kept bytes are charged.
  allowance = 1000;
  r = decode_stream_charged(hex, bytes("4142x"), kNoLimit, allowance, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, bytes("AB"));
  EXPECT_EQ(allowance, 1000u - 5 - 2);
}

TEST(Chain, ChargedImageFlate) {
  const auto flate = chain_of({FilterKind::Flate});
  const ByteVector good = flate_encode(ByteVector(1000, 'a'));
  std::uint64_t allowance = 5000;
  auto r = decode_stream_charged(flate, good, kNoLimit, allowance, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(allowance, 5000u - good.size() - 2 * good.size() - 1000);
  // Output bounded by what remains: spent, not a limit.
  allowance = good.size() * 3 + 999;
  r = decode_stream_charged(flate, good, kNoLimit, allowance, false);
  EXPECT_EQ(r.error(), FilterError::budget_spent());
  EXPECT_EQ(allowance, 0u);
}

}  // namespace
}  // namespace pdfdrell::filters
