#include "engine/filters/jbig2/page_symbols.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/filters/tests/jbig2_test_support.h"

namespace pdfdrell::filters {
namespace {

using testing::TestImage;

std::optional<PageSymbols> analyse(const TestImage& image) {
  return find_page_symbols(image.bytes, image.width);
}

TestImage from_rows(const std::vector<std::string>& rows) {
  TestImage image = testing::white_image(static_cast<std::uint32_t>(rows[0].size()),
                                         static_cast<std::uint32_t>(rows.size()));
  testing::draw_glyph(image, rows, 0, 0);
  return image;
}

TEST(Jbig2PageSymbols, WhitePageAndWholeByteRuns) {
  auto none = analyse(testing::white_image(100, 20));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->runs.empty());
  EXPECT_TRUE(none->components.empty());
  EXPECT_TRUE(none->symbols.empty());
  EXPECT_TRUE(none->instances.empty());
  EXPECT_TRUE(none->large_components.empty());

  const ByteVector row = {0xFF, 0x00};
  auto one = find_page_symbols(row, 16);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->runs.size(), 1u);
  EXPECT_EQ(one->runs[0].x0, 8u);
  EXPECT_EQ(one->runs[0].x1, 16u);

  // Padding bits after the last sample are never black pixels.
  const ByteVector padded = {0xFF, 0x00};
  auto short_row = find_page_symbols(padded, 10);
  ASSERT_TRUE(short_row);
  ASSERT_EQ(short_row->runs.size(), 1u);
  EXPECT_EQ(short_row->runs[0].x0, 8u);
  EXPECT_EQ(short_row->runs[0].x1, 10u);
  EXPECT_FALSE(find_page_symbols(row, 0));
}

TEST(Jbig2PageSymbols, EightConnectivity) {
  struct Case {
    std::vector<std::string> rows;
    std::size_t components;
  };
  const Case cases[] = {
      {{"#.", ".#"}, 1},          // diagonal neighbours join
      {{".#", "#."}, 1},
      {{"#.#"}, 2},               // a white pixel between splits
      {{"#..", "..#"}, 2},        // two columns apart do not touch
      {{"#.#", "###"}, 1},        // a U
      {{"#...#", "#.#.#", "###.#"}, 2},
      {{"#.#.#.#", ".#.#.#."}, 1},  // a zigzag chains through corners
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    auto page = analyse(from_rows(c.rows));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->components.size(), c.components);
  }
}

TEST(Jbig2PageSymbols, ComponentsRunsAndBoxes) {
  // A U whose arms come first in raster order, and a dot to its right.
  auto page = analyse(from_rows({
      "#.#...",
      "#.#..#",
      "###...",
  }));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->components.size(), 2u);
  const PageComponent& u = page->components[0];
  EXPECT_EQ(u.x0, 0u);
  EXPECT_EQ(u.x1, 3u);
  EXPECT_EQ(u.y0, 0u);
  EXPECT_EQ(u.y1, 3u);
  EXPECT_EQ(u.end - u.begin, 5u);
  const PageComponent& dot = page->components[1];
  EXPECT_EQ(dot.x0, 5u);
  EXPECT_EQ(dot.y0, 1u);
  EXPECT_EQ(dot.y1, 2u);
  // Runs grouped by component, each group in raster order.
  EXPECT_EQ(page->component_runs, (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 4}));
  ASSERT_EQ(page->symbols.size(), 2u);
  EXPECT_EQ(page->symbols[0].pixels,
            (std::vector<std::uint8_t>{1, 0, 1, 1, 0, 1, 1, 1, 1}));
}

TEST(Jbig2PageSymbols, RepeatedGlyphsBecomeOneSymbol) {
  TestImage image = testing::white_image(200, 40);
  const std::vector<std::string> stem = {"#", "#", "#", "#", "#"};
  const std::vector<std::string> i_glyph = {"#", ".", "#", "#", "#", "#", "#"};
  for (std::uint32_t k = 0; k < 10; ++k) testing::draw_glyph(image, stem, 10 + k * 4, 3 + k % 2);
  testing::draw_glyph(image, i_glyph, 100, 20);  // dot and stem: two components
  auto page = analyse(image);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->components.size(), 12u);
  ASSERT_EQ(page->symbols.size(), 2u);  // stem, dot
  EXPECT_EQ(page->symbols[0].count, 11u);
  EXPECT_EQ(page->symbols[1].count, 1u);
  ASSERT_EQ(page->instances.size(), 12u);
  for (std::size_t k = 0; k < page->instances.size(); ++k) {
    EXPECT_EQ(page->instances[k].component, k);
  }
  // Components are ordered by their first pixel: the odd stems start one row lower.
  const PageComponent& first = page->components[page->instances[0].component];
  EXPECT_EQ(first.x0, 10u);
  EXPECT_EQ(first.y0, 3u);
  EXPECT_EQ(page->components[1].x0, 18u);
}

TEST(Jbig2PageSymbols, PixelsOfOtherComponentsInsideTheBoxStayWhite) {
  auto page = analyse(from_rows({
      "#####",
      "#...#",
      "#.#.#",
      "#...#",
      "#####",
  }));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->symbols.size(), 2u);
  EXPECT_EQ(page->symbols[0].pixels[2 * 5 + 2], 0);
}

TEST(Jbig2PageSymbols, SizeLimitOfSymbols) {
  TestImage image = testing::white_image(600, 300);
  for (std::uint32_t y = 0; y < 256; ++y) image.set_black(0, y);
  for (std::uint32_t x = 0; x < 256; ++x) image.set_black(x, 0);
  for (std::uint32_t x = 300; x < 557; ++x) image.set_black(x, 280);
  auto page = analyse(image);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->components.size(), 2u);
  EXPECT_EQ(page->symbols.size(), 1u);
  EXPECT_EQ(page->symbols[0].width, 256u);
  EXPECT_EQ(page->symbols[0].height, 256u);
  EXPECT_EQ(page->large_components, (std::vector<std::uint32_t>{1}));
}

TEST(Jbig2PageSymbols, RunLimit) {
  // Every other sample black: 0x55 gives 4 runs a byte. 1024 bytes a row.
  const std::uint32_t width = 8192;
  const std::size_t row_bytes = width / 8;
  const std::size_t rows = (1u << 20) / 4096;
  ByteVector samples(rows * row_bytes, 0x55);
  auto at_limit = find_page_symbols(samples, width);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->runs.size(), 1u << 20);
  EXPECT_EQ(at_limit->symbols.size(), 1u);  // every column is the same one-pixel-wide bar

  samples.resize(samples.size() + row_bytes, 0xFF);
  samples.back() = 0xFE;  // one more black pixel
  EXPECT_FALSE(find_page_symbols(samples, width));
}

TEST(Jbig2PageSymbols, DistinctSymbolLimit) {
  // Each symbol is a 17 x 2 component: a full bottom row under the bits of k.
  const std::uint32_t width = 4096;
  const std::uint32_t per_row = width / 19;
  const std::uint32_t needed = 65537;
  const std::uint32_t rows_of_symbols = (needed + per_row - 1) / per_row;
  TestImage page = testing::white_image(width, rows_of_symbols * 3);
  for (std::uint32_t k = 0; k < needed; ++k) {
    const std::uint32_t x = (k % per_row) * 19;
    const std::uint32_t y = (k / per_row) * 3;
    for (std::uint32_t b = 0; b < 17; ++b) {
      page.set_black(x + b, y + 1);
      if ((k >> b) & 1) page.set_black(x + b, y);
    }
  }
  auto too_many = analyse(page);
  EXPECT_FALSE(too_many);
  // Without the last symbol the page is analysed.
  const std::uint32_t x = ((needed - 1) % per_row) * 19;
  const std::uint32_t y = ((needed - 1) / per_row) * 3;
  const std::size_t row_bytes = width / 8;
  for (std::uint32_t b = 0; b < 17; ++b) {
    for (std::uint32_t r = 0; r < 2; ++r) {
      page.bytes[(y + r) * row_bytes + (x + b) / 8] |= static_cast<std::uint8_t>(0x80u >> ((x + b) % 8));
    }
  }
  auto at_limit = analyse(page);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->symbols.size(), 65536u);
}

}  // namespace
}  // namespace pdfdrell::filters
