#include "engine/filters/jbig2/mq_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine/filters/tests/jbig2_test_support.h"

namespace pdfdrell::filters {
namespace {

using testing::MqTestDecoder;

// The arithmetic coder test sequence of ITU-T T.88 Annex H.2: 256 decisions
// coded in one context, and the codestream the standard prints for them.
constexpr std::uint8_t kT88Decisions[] = {
    0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA,
    0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7, 0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
constexpr std::uint8_t kT88Codestream[] = {
    0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20, 0x00, 0x00, 0x41, 0x0D, 0xBB,
    0x86, 0xF4, 0x31, 0x7F, 0xFF, 0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};

int decision(std::size_t i) { return (kT88Decisions[i / 8] >> (7 - i % 8)) & 1; }

TEST(Jbig2Mq, ReproducesTheT88TestSequence) {
  MqEncoder coder;
  MqContext state = 0;
  for (std::size_t i = 0; i < 256; ++i) mq_encode(coder, state, decision(i));
  const ByteVector out = mq_flush(std::move(coder));
  EXPECT_EQ(out, ByteVector(std::begin(kT88Codestream), std::end(kT88Codestream)));

  MqTestDecoder decoder(kT88Codestream);
  MqContext read_state = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(decoder.decode(read_state), decision(i)) << "decision " << i;
  }
}

TEST(Jbig2Mq, EmptyCodestreamAndFirstTransitions) {
  EXPECT_EQ(mq_flush(MqEncoder{}), (ByteVector{0xFF, 0x7F, 0xFF, 0xAC}));

  MqEncoder coder;
  MqContext one = 0;
  mq_encode(coder, one, 1);  // the less probable symbol switches MPS at index 0
  EXPECT_EQ(one, 0x81);
  MqContext zero = 0;
  mq_encode(coder, zero, 0);
  EXPECT_EQ(zero, 0x01);
}

// Long skewed runs drive A and C through carries into 0xFF bytes; every
// codestream must decode back and contain no 0xFF followed by a byte above 0x8F
// except the terminating marker.
TEST(Jbig2Mq, RandomDecisionsRoundTripWithBitStuffing) {
  for (double p : {0.5, 0.1, 0.01, 0.999}) {
    SCOPED_TRACE(p);
    std::mt19937 rng(7);
    std::bernoulli_distribution one(p);
    std::vector<int> bits(200000);
    std::vector<unsigned> ctx_of(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) {
      bits[i] = one(rng);
      ctx_of[i] = rng() % 4;
    }
    MqEncoder coder;
    MqContext states[4] = {};
    for (std::size_t i = 0; i < bits.size(); ++i) mq_encode(coder, states[ctx_of[i]], bits[i]);
    const ByteVector out = mq_flush(std::move(coder));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], 0xFF);
    EXPECT_EQ(out.back(), 0xAC);
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
      if (out[i] == 0xFF) {
        ASSERT_LE(out[i + 1], 0x8F) << "at " << i;
      }
    }
    MqTestDecoder decoder(out);
    MqContext read[4] = {};
    for (std::size_t i = 0; i < bits.size(); ++i) {
      ASSERT_EQ(decoder.decode(read[ctx_of[i]]), bits[i]) << "decision " << i;
    }
  }
}

TEST(Jbig2Mq, IntegerBitStrings) {
  struct Case {
    std::optional<std::int32_t> value;
    std::vector<int> bits;
  };
  std::vector<int> large = {0, 1, 1, 1, 1, 1};
  large.insert(large.end(), 32, 0);
  const Case cases[] = {
      {std::nullopt, {1, 0, 0, 0}},
      {0, {0, 0, 0, 0}},
      {-5, {1, 1, 0, 0, 0, 0, 1}},
      {3, {0, 0, 1, 1}},
      {19, {0, 1, 0, 1, 1, 1, 1}},
      {4436, large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? std::to_string(*c.value) : "OOB");
    MqEncoder coder;
    IntegerContexts contexts{};
    encode_jbig2_integer(contexts, coder, c.value);
    const ByteVector out = mq_flush(std::move(coder));
    MqTestDecoder decoder(out);
    IntegerContexts read{};
    EXPECT_EQ(decoder.decode_integer_bits(read, c.bits.size()), c.bits);
  }
}

TEST(Jbig2Mq, IntegersAndSymbolIdsRoundTrip) {
  const std::int64_t limits[] = {0, 3, 4, 19, 20, 83, 84, 339, 340, 4435, 4436,
                                 std::numeric_limits<std::int32_t>::max()};
  std::vector<std::optional<std::int32_t>> values;
  for (std::int64_t v : limits) {
    values.push_back(static_cast<std::int32_t>(v));
    values.push_back(static_cast<std::int32_t>(-v));
    values.push_back(std::nullopt);
  }
  values.push_back(std::numeric_limits<std::int32_t>::min());
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<std::int32_t>(rng()) >> (rng() % 31));

  MqEncoder coder;
  IntegerContexts contexts{};
  std::vector<MqContext> id_contexts(1u << 9, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    encode_jbig2_integer(contexts, coder, values[i]);
    encode_symbol_id(id_contexts, coder, static_cast<std::uint32_t>(i % 512), 9);
  }
  const ByteVector out = mq_flush(std::move(coder));

  MqTestDecoder decoder(out);
  IntegerContexts read{};
  std::vector<MqContext> read_ids(1u << 9, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(decoder.decode_integer(read), values[i]) << "value " << i;
    ASSERT_EQ(decoder.decode_symbol_id(read_ids, 9), i % 512) << "id " << i;
  }
}

TEST(Jbig2Mq, SymbolIdOfLengthZeroCodesNothing) {
  MqEncoder coder;
  std::vector<MqContext> contexts(1, 0);
  encode_symbol_id(contexts, coder, 0, 0);
  EXPECT_EQ(mq_flush(std::move(coder)), mq_flush(MqEncoder{}));
}

}  // namespace
}  // namespace pdfdrell::filters
