#include "engine/filters/jbig2/symbol_coding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/filters/jbig2/generic_region.h"
#include "engine/filters/tests/jbig2_test_support.h"

namespace pdfdrell::filters {
namespace {

using testing::MqTestDecoder;

SymbolBitmap random_symbol(std::uint32_t width, std::uint32_t height, std::mt19937& rng) {
  SymbolBitmap s;
  s.width = width;
  s.height = height;
  s.pixels.resize(static_cast<std::size_t>(width) * height);
  for (auto& p : s.pixels) p = static_cast<std::uint8_t>(rng() % 2);
  s.pixels[0] = 1;
  return s;
}

// Page information, the dictionary and one text region referring to it.
ByteVector assemble_page(std::uint32_t width, std::uint32_t height, const ByteVector& dictionary,
                         const ByteVector& region) {
  ByteVector out;
  write_jbig2_segment(out, 1, 0, kJbig2PageInformation, {}, false,
                      page_information_data(width, height));
  write_jbig2_segment(out, 1, 1, kJbig2SymbolDictionary, {}, true, dictionary);
  const Jbig2Reference dict_ref[] = {{1, false}};
  write_jbig2_segment(out, 1, 2, kJbig2ImmediateLosslessTextRegion, dict_ref, false, region);
  return out;
}

std::vector<std::uint8_t> render(std::uint32_t width, std::uint32_t height,
                                 const std::vector<SymbolBitmap>& symbols,
                                 const std::vector<TextInstance>& instances) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  for (const TextInstance& inst : instances) {
    const SymbolBitmap& s = symbols[inst.id];
    const std::uint32_t y0 = inst.y + 1 - s.height;
    for (std::uint32_t r = 0; r < s.height; ++r) {
      for (std::uint32_t c = 0; c < s.width; ++c) {
        if (s.pixels[r * s.width + c]) pixels[(y0 + r) * width + inst.x + c] = 1;
      }
    }
  }
  return pixels;
}

TEST(Jbig2SymbolCoding, DictionaryHeader) {
  std::mt19937 rng(1);
  const std::vector<SymbolBitmap> symbols = {random_symbol(3, 5, rng), random_symbol(4, 5, rng),
                                             random_symbol(2, 7, rng)};
  auto data = encode_jbig2_symbol_dictionary(symbols);
  ASSERT_TRUE(data);
  const ByteVector head = {0x00, 0x00, 0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE,
                           0xFE, 0xFE, 0, 0, 0, 3, 0, 0, 0, 3};
  ASSERT_GT(data->size(), head.size());
  EXPECT_EQ(ByteVector(data->begin(), data->begin() + head.size()), head);
  EXPECT_EQ((*data)[data->size() - 2], 0xFF);
  EXPECT_EQ(data->back(), 0xAC);
}

// Symbols in several height classes placed across strips decode back through
// jbig2dec to the same pixels, for every strip setting.
TEST(Jbig2SymbolCoding, DictionaryAndTextRegionDecode) {
  std::mt19937 rng(11);
  std::vector<SymbolBitmap> symbols;
  for (std::uint32_t h : {1u, 3u, 3u, 5u, 9u, 9u, 9u, 17u}) {
    symbols.push_back(random_symbol(1 + rng() % 12, h, rng));
  }
  // Classes by height, then width, as callers give them.
  std::stable_sort(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) {
    return a.height != b.height ? a.height < b.height : a.width < b.width;
  });
  auto dictionary = encode_jbig2_symbol_dictionary(symbols);
  ASSERT_TRUE(dictionary);

  const std::uint32_t width = 300;
  const std::uint32_t top = 20;
  const std::uint32_t region_height = 120;
  std::vector<TextInstance> instances;
  for (int k = 0; k < 150; ++k) {
    const std::uint32_t id = rng() % symbols.size();
    const SymbolBitmap& s = symbols[id];
    const std::uint32_t x = rng() % (width - s.width);
    const std::uint32_t y = top + s.height - 1 + rng() % (region_height - s.height + 1);
    instances.push_back({id, x, y, s.width, s.height});
  }
  const auto expected = render(width, top + region_height, symbols, instances);
  for (unsigned log_strips = 0; log_strips <= 3; ++log_strips) {
    SCOPED_TRACE(log_strips);
    std::vector<TextInstance> list = instances;
    auto region =
        encode_jbig2_text_region(list, symbols.size(), width, top, region_height, log_strips);
    ASSERT_TRUE(region);
    EXPECT_EQ((*region)[17], 0);
    EXPECT_EQ((*region)[18], log_strips << 2);
    const ByteVector page = assemble_page(width, top + region_height, *dictionary, *region);
    auto decoded = testing::decode_with_jbig2dec(page);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->messages.empty()) << decoded->messages.front();
    EXPECT_TRUE(decoded->pixels == expected);
  }
}

// The text region's codestream holds only integers and identifiers, so the
// decisions can be read back one by one.
TEST(Jbig2SymbolCoding, TextRegionDecisions) {
  // Bottoms 10 and 11 with two-row strips from row 10: one strip; the second
  // instance right after the first codes IADS 1.
  std::vector<TextInstance> list = {{1, 5, 10, 3, 4}, {0, 8, 11, 2, 2}};
  auto region = encode_jbig2_text_region(list, 3, 40, 10, 8, 1);
  ASSERT_TRUE(region);
  ByteSpan codestream = ByteSpan(*region).subspan(17 + 2 + 4);
  MqTestDecoder d(codestream);
  IntegerContexts iadt{}, iafs{}, iads{}, iait{};
  std::vector<MqContext> iaid(4, 0);
  EXPECT_EQ(d.decode_integer(iadt), 0);  // initial STRIPT
  EXPECT_EQ(d.decode_integer(iadt), 0);  // first strip
  EXPECT_EQ(d.decode_integer(iafs), 5);
  EXPECT_EQ(d.decode_integer(iait), 0);
  EXPECT_EQ(d.decode_symbol_id(iaid, 2), 1u);  // three symbols: two bits
  EXPECT_EQ(d.decode_integer(iads), 1);
  EXPECT_EQ(d.decode_integer(iait), 1);
  EXPECT_EQ(d.decode_symbol_id(iaid, 2), 0u);
  EXPECT_EQ(d.decode_integer(iads), std::nullopt);

  // Without strips no IAIT is coded; strips after a gap code their distance;
  // the first instance of a later strip is relative to the previous first.
  std::vector<TextInstance> rows = {{1, 30, 4, 2, 2}, {0, 7, 20, 2, 2}};
  auto plain = encode_jbig2_text_region(rows, 2, 40, 0, 21, 0);
  ASSERT_TRUE(plain);
  MqTestDecoder p(ByteSpan(*plain).subspan(23));
  IntegerContexts t{}, fs{}, ds{};
  std::vector<MqContext> ids(2, 0);
  EXPECT_EQ(p.decode_integer(t), 0);
  EXPECT_EQ(p.decode_integer(t), 4);
  EXPECT_EQ(p.decode_integer(fs), 30);
  EXPECT_EQ(p.decode_symbol_id(ids, 1), 1u);
  EXPECT_EQ(p.decode_integer(ds), std::nullopt);
  EXPECT_EQ(p.decode_integer(t), 16);
  EXPECT_EQ(p.decode_integer(fs), -23);
  EXPECT_EQ(p.decode_symbol_id(ids, 1), 0u);
  EXPECT_EQ(p.decode_integer(ds), std::nullopt);
}

TEST(Jbig2SymbolCoding, CodeLengthsAndRefusals) {
  const std::pair<std::uint64_t, unsigned> lengths[] = {
      {2, 1}, {3, 2}, {4, 2}, {5, 3}, {16384, 14}, {16385, 15}, {32767, 15}};
  for (auto [count, bits] : lengths) EXPECT_EQ(symbol_code_length(count), bits) << count;

  std::vector<TextInstance> list = {{0, 0, 0, 1, 1}};
  EXPECT_FALSE(encode_jbig2_text_region(list, 2, 10, 0, 1, 4));
  EXPECT_FALSE(encode_jbig2_text_region(list, (std::uint64_t{1} << 31) + 1, 10, 0, 1, 0));
  std::vector<TextInstance> unknown = {{2, 0, 0, 1, 1}};
  EXPECT_FALSE(encode_jbig2_text_region(unknown, 2, 10, 0, 1, 0));
}

// Sorting is stable and happens in place, so a later call sees the order an
// earlier one left.
TEST(Jbig2SymbolCoding, InstancesSortedByStripThenColumn) {
  std::vector<TextInstance> list = {
      {0, 9, 3, 1, 1}, {1, 2, 1, 1, 1}, {2, 9, 2, 1, 1}, {3, 2, 0, 1, 1}, {4, 2, 5, 1, 1}};
  ASSERT_TRUE(encode_jbig2_text_region(list, 5, 10, 0, 6, 2));
  std::vector<std::uint32_t> order;
  for (const auto& i : list) order.push_back(i.id);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 0, 2, 4}));
}

}  // namespace
}  // namespace pdfdrell::filters
