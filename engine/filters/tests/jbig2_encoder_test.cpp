#include "engine/filters/jbig2/encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/filters/jbig2/generic_region.h"
#include "engine/filters/jbig2/symbol_coding.h"
#include "engine/filters/tests/jbig2_test_support.h"

namespace pdfdrell::filters {
namespace {

using testing::ParsedSegment;
using testing::TestImage;

void expect_decodes_to(ByteSpan encoded, const BilevelImage& image, ByteSpan globals = {}) {
  auto decoded = testing::decode_with_jbig2dec(encoded, globals);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->messages.empty()) << decoded->messages.front();
  EXPECT_EQ(decoded->width, image.width);
  EXPECT_EQ(decoded->height, image.height);
  EXPECT_TRUE(decoded->pixels == testing::expected_pixels(image));
}

std::vector<std::uint8_t> segment_types(ByteSpan encoded) {
  std::vector<std::uint8_t> types;
  auto segments = testing::parse_segments(encoded);
  EXPECT_TRUE(segments);
  if (segments) {
    for (const auto& s : *segments) types.push_back(s.type);
  }
  return types;
}

// A 17 x 2 glyph, distinct for every k below 2^17: a full bottom row under
// the bits of k.
void draw_numbered_glyph(TestImage& image, std::uint32_t k, std::uint32_t x, std::uint32_t y) {
  for (std::uint32_t b = 0; b < 17; ++b) {
    image.set_black(x + b, y + 1);
    if ((k >> b) & 1) image.set_black(x + b, y);
  }
}

TEST(Jbig2Encoder, TextPagesAreSymbolCodedAndDecode) {
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    TestImage page = testing::text_page(900, 700, 30, seed);
    auto generic = encode_jbig2_generic_page(page.image());
    auto best = encode_jbig2_generic(page.image());
    ASSERT_TRUE(generic);
    ASSERT_TRUE(best);
    EXPECT_LT(best->size(), generic->size());
    const auto types = segment_types(*best);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], kJbig2PageInformation);
    EXPECT_EQ(types[1], kJbig2SymbolDictionary);
    EXPECT_EQ(types[2], kJbig2ImmediateLosslessTextRegion);
    expect_decodes_to(*best, page.image());
  }
}

TEST(Jbig2Encoder, GenericPageWhenSymbolsDoNotPay) {
  // All white: no symbols at all.
  TestImage white = testing::white_image(64, 64);
  // One glyph repeated 50 times: a single symbol is too few for a text region.
  TestImage repeated = testing::white_image(400, 40);
  for (std::uint32_t k = 0; k < 50; ++k) {
    testing::draw_glyph(repeated, {"###", "#.#", "###"}, 2 + k * 7, 10);
  }
  // Noise: symbol coding costs more than generic coding.
  TestImage noise = testing::random_image(97, 61, 0.5, 4);
  for (const TestImage* image : {&white, &repeated, &noise}) {
    auto generic = encode_jbig2_generic_page(image->image());
    auto best = encode_jbig2_generic(image->image());
    ASSERT_TRUE(best);
    EXPECT_EQ(*best, *generic);
  }
  auto page = find_page_symbols(repeated.bytes, repeated.width);
  ASSERT_TRUE(page);
  EXPECT_FALSE(encode_jbig2_symbol_page(*page, repeated.width, repeated.height, 1, nullptr));
}

TEST(Jbig2Encoder, ErrorsComeFromTheImageCheck) {
  const ByteVector none;
  auto bad = encode_jbig2_generic({none, 0, 3});
  ASSERT_FALSE(bad);
  EXPECT_EQ(filter_error_text(bad.error()),
            "unsupported filter: JBIG2 encoding of 0 \u00D7 3 samples");
  auto short_data = encode_jbig2_generic({none, 8, 3});
  ASSERT_FALSE(short_data);
  EXPECT_EQ(filter_error_text(short_data.error()),
            "JBIG2Decode: corrupt data: 0 bytes for 3 rows of 8 samples");
}

TEST(Jbig2Encoder, ThresholdTwoDropsSymbolsSeenOnce) {
  TestImage image = testing::white_image(200, 30);
  for (std::uint32_t k = 0; k < 5; ++k) draw_numbered_glyph(image, k + 1, 2 + k * 20, 5);
  auto page = find_page_symbols(image.bytes, image.width);
  ASSERT_TRUE(page);
  EXPECT_FALSE(encode_jbig2_symbol_page(*page, image.width, image.height, 2, nullptr));
  auto once = encode_jbig2_symbol_page(*page, image.width, image.height, 1, nullptr);
  ASSERT_TRUE(once);
  expect_decodes_to(*once, image.image());
}

// Letters in text regions, a large component and letters seen once in the
// left-over generic region at their common box.
TEST(Jbig2Encoder, LeftOverComponentsGoToAGenericRegion) {
  TestImage image = testing::white_image(500, 200);
  for (std::uint32_t x = 150; x < 450; ++x) {
    for (std::uint32_t y = 120; y < 140; ++y) image.set_black(x, y);
  }
  for (std::uint32_t k = 0; k < 12; ++k) {
    draw_numbered_glyph(image, 1 + k % 3, 10 + k * 20, 20 + (k % 2));
  }
  draw_numbered_glyph(image, 77, 40, 160);  // seen once
  auto page = find_page_symbols(image.bytes, image.width);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->large_components.size(), 1u);

  auto t2 = encode_jbig2_symbol_page(*page, image.width, image.height, 2, nullptr);
  ASSERT_TRUE(t2);
  auto segments = testing::parse_segments(*t2);
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->size(), 4u);
  const ParsedSegment& left = (*segments)[3];
  EXPECT_EQ(left.type, kJbig2ImmediateLosslessGenericRegion);
  EXPECT_EQ(testing::read_u32_be(left.data, 0), 450u - 40);  // width
  EXPECT_EQ(testing::read_u32_be(left.data, 4), 162u - 120);  // height
  EXPECT_EQ(testing::read_u32_be(left.data, 8), 40u);         // x
  EXPECT_EQ(testing::read_u32_be(left.data, 12), 120u);       // y
  expect_decodes_to(*t2, image.image());

  auto t1 = encode_jbig2_symbol_page(*page, image.width, image.height, 1, nullptr);
  ASSERT_TRUE(t1);
  expect_decodes_to(*t1, image.image());
}

TEST(Jbig2Encoder, TextRegionsHoldAtMostTenThousandInstances) {
  TestImage image = testing::white_image(1000, 4 * 42);
  std::uint32_t placed = 0;
  for (std::uint32_t y = 0; y + 3 <= image.height && placed < 10001; y += 4) {
    for (std::uint32_t x = 0; x + 3 <= image.width && placed < 10001; x += 4) {
      // A dot or a bar: two symbols.
      image.set_black(x, y);
      if (placed % 2) image.set_black(x + 1, y);
      ++placed;
    }
  }
  ASSERT_EQ(placed, 10001u);
  auto page = find_page_symbols(image.bytes, image.width);
  ASSERT_TRUE(page);
  auto out = encode_jbig2_symbol_page(*page, image.width, image.height, 1, nullptr);
  ASSERT_TRUE(out);
  auto segments = testing::parse_segments(*out);
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->size(), 4u);
  const ParsedSegment& first = (*segments)[2];
  const ParsedSegment& second = (*segments)[3];
  EXPECT_EQ(first.number, 2u);
  EXPECT_EQ(second.number, 3u);
  EXPECT_EQ(testing::read_u32_be(first.data, 19), 10000u);
  EXPECT_EQ(testing::read_u32_be(second.data, 19), 1u);
  ASSERT_EQ(first.references.size(), 1u);
  EXPECT_EQ(first.references[0], std::make_pair(std::uint8_t{1}, true));
  ASSERT_EQ(second.references.size(), 1u);
  EXPECT_EQ(second.references[0], std::make_pair(std::uint8_t{1}, false));
  EXPECT_TRUE((*segments)[1].retain);
  expect_decodes_to(*out, image.image());
}

TEST(Jbig2EncoderGlobals, PagesShareOneDictionary) {
  // Pages of one alphabet share most symbols; each page also has glyphs of its own.
  std::vector<TestImage> pages;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    TestImage page = testing::text_page(500, 300, 25, 42);  // same alphabet, same text
    for (std::uint32_t k = 0; k < 4; ++k) draw_numbered_glyph(page, 1000 * seed + k % 2, 20 + k * 30, 285);
    pages.push_back(std::move(page));
  }
  std::vector<BilevelImage> images;
  for (const auto& p : pages) images.push_back(p.image());
  auto result = encode_jbig2_with_globals(images);
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->has_value());
  const Jbig2SharedEncoding& shared = **result;
  auto globals = testing::parse_segments(shared.globals);
  ASSERT_TRUE(globals);
  ASSERT_EQ(globals->size(), 1u);
  EXPECT_EQ((*globals)[0].number, 0u);
  EXPECT_EQ((*globals)[0].type, kJbig2SymbolDictionary);
  EXPECT_EQ((*globals)[0].page, 0);
  EXPECT_TRUE((*globals)[0].retain);
  ASSERT_EQ(shared.pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(shared.pages[i]);
    auto segments = testing::parse_segments(*shared.pages[i]);
    ASSERT_TRUE(segments);
    EXPECT_EQ((*segments)[0].number, 1u);
    EXPECT_EQ((*segments)[0].type, kJbig2PageInformation);
    // Own glyphs in a local dictionary (segment 2); regions refer to both.
    EXPECT_EQ((*segments)[1].type, kJbig2SymbolDictionary);
    const ParsedSegment& region = (*segments)[2];
    EXPECT_EQ(region.type, kJbig2ImmediateLosslessTextRegion);
    ASSERT_EQ(region.references.size(), 2u);
    EXPECT_EQ(region.references[0].first, 0);
    EXPECT_EQ(region.references[1].first, 2);
    expect_decodes_to(*shared.pages[i], images[i], shared.globals);
  }
}

TEST(Jbig2EncoderGlobals, NoSharedDictionary) {
  const std::vector<BilevelImage> empty;
  auto nothing = encode_jbig2_with_globals(empty);
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->has_value());

  // Two images that share a single symbol.
  TestImage a = testing::white_image(200, 20);
  TestImage b = testing::white_image(200, 20);
  draw_numbered_glyph(a, 5, 2, 2);
  draw_numbered_glyph(b, 5, 30, 9);
  draw_numbered_glyph(a, 6, 60, 2);
  draw_numbered_glyph(b, 7, 60, 2);
  const std::vector<BilevelImage> two = {a.image(), b.image()};
  auto one_shared = encode_jbig2_with_globals(two);
  ASSERT_TRUE(one_shared);
  EXPECT_FALSE(one_shared->has_value());
}

TEST(Jbig2EncoderGlobals, PagesWithOnlyLocalSymbolsGetNone) {
  TestImage a = testing::white_image(200, 20);
  TestImage b = testing::white_image(200, 20);
  TestImage c = testing::white_image(200, 20);
  for (TestImage* t : {&a, &b}) {
    draw_numbered_glyph(*t, 1, 2, 2);
    draw_numbered_glyph(*t, 2, 40, 2);
  }
  draw_numbered_glyph(c, 3, 2, 2);
  draw_numbered_glyph(c, 4, 40, 2);
  const std::vector<BilevelImage> images = {a.image(), b.image(), c.image()};
  auto result = encode_jbig2_with_globals(images);
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->has_value());
  const auto& pages = (*result)->pages;
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_TRUE(pages[0]);
  ASSERT_TRUE(pages[1]);
  EXPECT_FALSE(pages[2]);
  expect_decodes_to(*pages[1], images[1], (*result)->globals);
}

TEST(Jbig2EncoderGlobals, FirstUnfitImageIsTheError) {
  TestImage a = testing::white_image(20, 20);
  const ByteVector none;
  const std::vector<BilevelImage> images = {a.image(), {none, 0, 5}, {none, 0, 7}};
  auto result = encode_jbig2_with_globals(images);
  ASSERT_FALSE(result);
  EXPECT_EQ(filter_error_text(result.error()),
            "unsupported filter: JBIG2 encoding of 0 \u00D7 5 samples");
}

// More shared symbols than a global dictionary holds: the most widely shared
// go in, the rest stay local to the pages that use them.
TEST(Jbig2EncoderGlobals, GlobalDictionaryKeepsTheMostSharedSymbols) {
  const std::uint32_t width = 4096;
  const std::uint32_t per_row = width / 19;
  auto sheet = [&](std::uint32_t from, std::uint32_t to) {
    const std::uint32_t n = to - from;
    TestImage t = testing::white_image(width, ((n + per_row - 1) / per_row) * 3);
    for (std::uint32_t k = from; k < to; ++k) {
      const std::uint32_t i = k - from;
      draw_numbered_glyph(t, k + 1, (i % per_row) * 19, (i / per_row) * 3);
    }
    return t;
  };
  const TestImage all_a = sheet(0, 20000);
  const TestImage all_b = sheet(0, 20000);
  const TestImage tail = sheet(15000, 20000);  // these 5,000 occur on three images
  const std::vector<BilevelImage> images = {all_a.image(), all_b.image(), tail.image()};
  auto result = encode_jbig2_with_globals(images);
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->has_value());
  const Jbig2SharedEncoding& shared = **result;
  auto globals = testing::parse_segments(shared.globals);
  ASSERT_TRUE(globals);
  EXPECT_EQ(testing::read_u32_be((*globals)[0].data, 10), 16383u);
  // The tail is wholly global: its page has no local dictionary.
  ASSERT_TRUE(shared.pages[2]);
  EXPECT_EQ(segment_types(*shared.pages[2]),
            (std::vector<std::uint8_t>{kJbig2PageInformation,
                                       kJbig2ImmediateLosslessTextRegion}));
  // The others leave 20,000 - 16,383 symbols out of it: in a local dictionary
  // or, each occurring once, in the left-over generic region.
  ASSERT_TRUE(shared.pages[0]);
  auto first = testing::parse_segments(*shared.pages[0]);
  ASSERT_TRUE(first);
  if ((*first)[1].type == kJbig2SymbolDictionary) {
    EXPECT_EQ(testing::read_u32_be((*first)[1].data, 10), 20000u - 16383);
  } else {
    EXPECT_EQ(first->back().type, kJbig2ImmediateLosslessGenericRegion);
  }
  for (std::size_t i = 0; i < 3; ++i) expect_decodes_to(*shared.pages[i], images[i], shared.globals);

  // Show every global symbol once, in dictionary order: the 5,000 on three
  // images first, then the first 11,383 of those on two (ties go to the
  // earlier first appearance). All are 17 x 2, so size keeps that order.
  std::vector<TextInstance> shown;
  TestImage expected = testing::white_image(width, (16383 / 200 + 1) * 3);
  for (std::uint32_t id = 0; id < 16383; ++id) {
    const std::uint32_t k = id < 5000 ? 15000 + id : id - 5000;
    const std::uint32_t x = (id % 200) * 19;
    const std::uint32_t y = (id / 200) * 3;
    draw_numbered_glyph(expected, k + 1, x, y);
    shown.push_back({id, x, y + 1, 17, 2});
  }
  auto region = encode_jbig2_text_region(shown, 16383, width, 0, expected.height, 0);
  ASSERT_TRUE(region);
  ByteVector page;
  write_jbig2_segment(page, 1, 1, kJbig2PageInformation, {}, false,
                      page_information_data(width, expected.height));
  const Jbig2Reference global_ref[] = {{0, false}};
  write_jbig2_segment(page, 1, 2, kJbig2ImmediateLosslessTextRegion, global_ref, false, *region);
  expect_decodes_to(page, expected.image(), shared.globals);
}

}  // namespace
}  // namespace pdfdrell::filters
