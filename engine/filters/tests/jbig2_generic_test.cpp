#include "engine/filters/jbig2/generic_region.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/filters/tests/jbig2_test_support.h"

namespace pdfdrell::filters {
namespace {

using testing::TestImage;

void expect_decodes_to(const ByteVector& encoded, const BilevelImage& image) {
  auto decoded = testing::decode_with_jbig2dec(encoded);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->messages.empty()) << decoded->messages.front();
  EXPECT_EQ(decoded->width, image.width);
  EXPECT_EQ(decoded->height, image.height);
  EXPECT_TRUE(decoded->pixels == testing::expected_pixels(image));
}

TEST(Jbig2Generic, RejectsUnfitImages) {
  struct Case {
    std::uint32_t width, height;
    std::string text;
  };
  const Case cases[] = {
      {0, 5, "unsupported filter: JBIG2 encoding of 0 \u00D7 5 samples"},
      {5, 0, "unsupported filter: JBIG2 encoding of 5 \u00D7 0 samples"},
      {65536, 1, "unsupported filter: JBIG2 encoding of 65536 \u00D7 1 samples"},
      {16385, 16384, "unsupported filter: JBIG2 encoding of 16385 \u00D7 16384 samples"},
  };
  const ByteVector none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = encode_jbig2_generic_page({none, c.width, c.height});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FilterError::Unsupported);
    EXPECT_EQ(filter_error_text(result.error()), c.text);
  }
  // The largest square is fine as far as dimensions go: only its data are short.
  auto square = check_jbig2_image({none, 16384, 16384});
  ASSERT_FALSE(square);
  EXPECT_EQ(square.error().kind, FilterError::Corrupt);
}

TEST(Jbig2Generic, ShortDataIsCorruptAndExtraBytesAreIgnored) {
  TestImage image = testing::random_image(20, 7, 0.3, 1);  // 3 bytes a row, 21 bytes
  const ByteSpan all = image.bytes;
  auto short_result = encode_jbig2_generic_page({all.first(20), 20, 7});
  ASSERT_FALSE(short_result);
  EXPECT_EQ(filter_error_text(short_result.error()),
            "JBIG2Decode: corrupt data: 20 bytes for 7 rows of 20 samples");

  ByteVector longer = image.bytes;
  longer.push_back(0x00);
  auto exact = encode_jbig2_generic_page(image.image());
  auto extra = encode_jbig2_generic_page({longer, 20, 7});
  ASSERT_TRUE(exact);
  ASSERT_TRUE(extra);
  EXPECT_EQ(*exact, *extra);
  ASSERT_EQ(check_jbig2_image(image.image()).value(), 21u);
}

TEST(Jbig2Generic, OneByOnePageLayout) {
  TestImage image = testing::white_image(1, 1);
  image.set_black(0, 0);
  auto out = encode_jbig2_generic_page(image.image());
  ASSERT_TRUE(out);
  const ByteVector head = {
      0, 0, 0, 0, 0x30, 0x00, 0x01, 0, 0, 0, 19,                      // page information
      0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0,     // 1 x 1, lossless
      0, 0, 0, 1, 0x27, 0x00, 0x01,                                   // generic region
  };
  ASSERT_GT(out->size(), head.size() + 4 + 26);
  EXPECT_EQ(ByteVector(out->begin(), out->begin() + head.size()), head);
  const std::size_t length_at = head.size();
  const std::uint32_t length = (std::uint32_t{(*out)[length_at]} << 24) |
                               ((*out)[length_at + 1] << 16) | ((*out)[length_at + 2] << 8) |
                               (*out)[length_at + 3];
  EXPECT_EQ(length, out->size() - length_at - 4);
  const ByteVector fixed = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0x08, 0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE};
  EXPECT_EQ(ByteVector(out->begin() + length_at + 4, out->begin() + length_at + 4 + 26), fixed);
  expect_decodes_to(*out, image.image());
}

TEST(Jbig2Generic, DecodesBackToTheImage) {
  struct Case {
    std::uint32_t width, height;
    double black;
  };
  const Case cases[] = {
      {1, 1, 0.5},  {7, 3, 0.5},    {8, 8, 0.5},     {9, 13, 0.2},
      {65, 40, 0.05}, {300, 200, 0.5}, {1000, 3, 0.01}, {3, 500, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TestImage image = testing::random_image(c.width, c.height, c.black, c.width * 31 + c.height);
    auto out = encode_jbig2_generic_page(image.image());
    ASSERT_TRUE(out);
    expect_decodes_to(*out, image.image());
  }
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    TestImage page = testing::text_page(611, 397, 20, seed);
    auto out = encode_jbig2_generic_page(page.image());
    ASSERT_TRUE(out);
    expect_decodes_to(*out, page.image());
  }
}

// Typical prediction: repeated rows cost one decision each, so uniform pages
// stay tiny, and black rows (not typical at the top) still decode.
TEST(Jbig2Generic, UniformPages) {
  TestImage white = testing::white_image(2000, 1500);
  auto white_out = encode_jbig2_generic_page(white.image());
  ASSERT_TRUE(white_out);
  EXPECT_LT(white_out->size(), 11u + 19 + 11 + 26 + 16);
  expect_decodes_to(*white_out, white.image());

  TestImage black = white;
  for (auto& b : black.bytes) b = 0;
  auto black_out = encode_jbig2_generic_page(black.image());
  ASSERT_TRUE(black_out);
  EXPECT_LT(black_out->size(), 11u + 19 + 11 + 26 + 64);
  expect_decodes_to(*black_out, black.image());
}

TEST(Jbig2Generic, PaddingBitsDoNotMatter) {
  TestImage image = testing::random_image(13, 30, 0.4, 5);
  TestImage padded = image;
  for (std::size_t i = 1; i < padded.bytes.size(); i += 2) padded.bytes[i] ^= 0x07;  // bits 13..15
  auto a = encode_jbig2_generic_page(image.image());
  auto b = encode_jbig2_generic_page(padded.image());
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(*a, *b);
}

TEST(Jbig2Generic, SegmentHeaderFields) {
  ByteVector out;
  const Jbig2Reference refs[] = {{0, true}, {2, false}, {3, true}};
  const std::uint8_t data[] = {0xAA, 0xBB};
  write_jbig2_segment(out, 1, 4, kJbig2ImmediateLosslessTextRegion, refs, false, data);
  EXPECT_EQ(out, (ByteVector{0, 0, 0, 4, 0x07, 0x6A, 0, 2, 3, 1, 0, 0, 0, 2, 0xAA, 0xBB}));

  out.clear();
  write_jbig2_segment(out, 0, 0, kJbig2SymbolDictionary, {}, true, {});
  EXPECT_EQ(out, (ByteVector{0, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace pdfdrell::filters
