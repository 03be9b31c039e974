#include "engine/filters/predictor.h"

#include <gtest/gtest.h>

#include "engine/filters/tests/test_util.h"

namespace pdfdrell::filters {
namespace {

using testing::bytes;

FilterParams params(std::int64_t predictor, std::int64_t colors, std::int64_t bpc,
                    std::int64_t columns) {
  FilterParams p;
  p.predictor = predictor;
  p.colors = colors;
  p.bits_per_component = bpc;
  p.columns = columns;
  return p;
}

TEST(Predictor, DecodesExamples) {
  struct Case {
    const char* name;
    FilterParams p;
    ByteVector in;
    ByteVector out;
  };
  const Case kCases[] = {
      {"png up, first row against zeros", params(12, 1, 8, 4),
       bytes({2, 1, 1, 1, 1, 2, 1, 1, 1, 1}), bytes({1, 1, 1, 1, 2, 2, 2, 2})},
      {"type byte decides, not the predictor value", params(10, 1, 8, 3),
       bytes({4, 1, 2, 3, 4, 1, 1, 1}), bytes({1, 3, 6, 2, 4, 7})},
      {"png sub with 2 bytes per pixel", params(11, 2, 8, 2), bytes({1, 1, 2, 3, 4}),
       bytes({1, 2, 4, 6})},
      {"png average", params(13, 1, 8, 2), bytes({3, 10, 10, 3, 0, 0}), bytes({10, 15, 5, 10})},
      {"short last row decodes what it has", params(12, 1, 8, 4),
       bytes({0, 1, 2, 3, 4, 2, 1, 1}), bytes({1, 2, 3, 4, 2, 3})},
      {"a last row of only a type byte adds nothing", params(15, 1, 8, 2), bytes({0, 7, 8, 1}),
       bytes({7, 8})},
      {"tiff rgb adds three places left", params(2, 3, 8, 3),
       bytes({10, 20, 30, 1, 2, 3, 1, 2, 3}), bytes({10, 20, 30, 11, 22, 33, 12, 24, 36})},
      {"tiff 1 bit", params(2, 1, 1, 8), bytes({0b10100000}), bytes({0b11000000})},
      {"tiff 16 bit carries into the high byte", params(2, 1, 16, 2),
       bytes({0x01, 0xFF, 0x00, 0x02}), bytes({0x01, 0xFF, 0x02, 0x01})},
      {"tiff restarts every row", params(2, 1, 8, 2), bytes({1, 1, 5, 5}), bytes({1, 2, 5, 10})},
      {"tiff 4 bit", params(2, 1, 4, 4), bytes({0x11, 0x1F}), bytes({0x12, 0x32})},
      {"no predictor", params(1, 0, 3, 0), bytes({9, 9}), bytes({9, 9})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StageOutcome r = decode_predictor(c.p, c.in, "FlateDecode");
    EXPECT_FALSE(r.error.has_value()) << r.error->message();
    EXPECT_EQ(r.output, c.out);
  }
}

TEST(Predictor, RejectsBadParametersWithoutOutput) {
  struct Case {
    FilterParams p;
    std::string_view detail;
  };
  const Case kCases[] = {
      {params(0, 1, 8, 1), "invalid Predictor 0"},
      {params(3, 1, 8, 1), "invalid Predictor 3"},
      {params(16, 1, 8, 1), "invalid Predictor 16"},
      {params(12, 1, 3, 1), "invalid BitsPerComponent 3"},
      {params(12, 0, 8, 1), "invalid Colors 0"},
      {params(2, 256, 8, 1), "invalid Colors 256"},
      {params(12, 1, 8, 0), "invalid Columns 0"},
      {params(12, 255, 16, INT64_MAX / 100), "Columns 92233720368547758 too large"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.detail);
    StageOutcome r = decode_predictor(c.p, bytes({0, 1, 2, 3}), "LZWDecode");
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(*r.error, FilterError::corrupt("LZWDecode", std::string(c.detail)));
    EXPECT_TRUE(r.output.empty());
  }
}

TEST(Predictor, HugeColumnsStayBoundedByTheData) {
  // A row far longer than the data must not size any buffer by the row.
  StageOutcome r = decode_predictor(params(12, 255, 16, INT64_MAX / 4096), bytes({2, 1, 2}), "FlateDecode");
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.output, bytes({1, 2}));
}

TEST(Predictor, BadPngTypeKeepsEarlierRows) {
  StageOutcome r = decode_predictor(params(10, 1, 8, 2), bytes({0, 1, 2, 1, 1, 1, 5, 1, 1}), "FlateDecode");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(*r.error, FilterError::corrupt("FlateDecode", "invalid PNG filter type 5"));
  EXPECT_EQ(r.output, bytes({1, 2, 1, 2}));
}

TEST(Predictor, StageErrorWinsOverPredictorError) {
  StageOutcome failed;
  failed.output = bytes({0, 1, 9, 2});
  failed.error = FilterError::corrupt("FlateDecode", "unexpected end of deflate data");
  StageOutcome r = apply_stage_predictor(failed, params(10, 1, 8, 1), "FlateDecode");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->detail, "unexpected end of deflate data");
  EXPECT_EQ(r.output, bytes({1}));  // the rows before the bad type byte

  StageOutcome ok;
  ok.output = bytes({7, 1});
  ok.extra_work = 3;
  r = apply_stage_predictor(ok, params(12, 1, 8, 1), "LZWDecode");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->detail, "invalid PNG filter type 7");
  EXPECT_EQ(r.extra_work, 3u);
}

TEST(Predictor, Predictor15PicksTheSmallestSumLowerTypeOnTies) {
  auto encoded = encode_predictor(params(15, 1, 8, 4), bytes({5, 5, 5, 5, 0, 0, 0, 0}));
  ASSERT_TRUE(encoded);
  // Row 1: None 20, Sub 5, Up 20, Average 14, Paeth 5 -> Sub.
  // Row 2 (zeros): Up gives 5*4 via -5; None gives 0 -> None.
  EXPECT_EQ(*encoded, bytes({1, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Predictor, EncodeRejectsUnsupported) {
  auto r = encode_predictor(params(3, 1, 8, 1), bytes({1}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), FilterError::unsupported("Predictor 3"));
  r = encode_predictor(params(2, 1, 5, 1), bytes({1}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), FilterError::unsupported("invalid BitsPerComponent 5"));
}

TEST(Predictor, RoundTripsEveryPredictorAndSampleSize) {
  const ByteVector raw = testing::noise(1000, 7);
  for (std::int64_t predictor : {2, 10, 11, 12, 13, 14, 15}) {
    for (std::int64_t bpc : {1, 2, 4, 8, 16}) {
      for (std::int64_t colors : {1, 3}) {
        for (std::int64_t columns : {1, 7, 33}) {
          SCOPED_TRACE(testing::text(bytes("p")) + std::to_string(predictor) + " bpc " +
                       std::to_string(bpc) + " colors " + std::to_string(colors) + " columns " +
                       std::to_string(columns));
          const FilterParams p = params(predictor, colors, bpc, columns);
          auto encoded = encode_predictor(p, raw);
          ASSERT_TRUE(encoded);
          StageOutcome decoded = decode_predictor(p, *encoded, "FlateDecode");
          ASSERT_FALSE(decoded.error.has_value());
          EXPECT_EQ(decoded.output, raw);
        }
      }
    }
  }
}

TEST(Predictor, EmptyInput) {
  auto encoded = encode_predictor(params(15, 1, 8, 4), {});
  ASSERT_TRUE(encoded);
  EXPECT_TRUE(encoded->empty());
  EXPECT_TRUE(decode_predictor(params(12, 1, 8, 4), {}, "FlateDecode").output.empty());
}

}  // namespace
}  // namespace pdfdrell::filters
