#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/tests/text_test_support.h"
#include "engine/render/text/page_text.h"

namespace pdfdrell::render {
namespace {

using testing::chars;
using testing::glyph;
using testing::page_from;

PageText record(std::vector<PageGlyph> glyphs, std::vector<std::uint32_t> lines,
                std::vector<std::uint8_t> flags) {
  PageText t;
  t.glyphs = std::move(glyphs);
  t.lines = std::move(lines);
  t.space_before = std::move(flags);
  return t;
}

TEST(TextRange, Texts) {
  const std::vector<PageGlyph> abcd = {glyph("a", 0, 0, 5, 10), glyph("b", 5, 0, 10, 10),
                                       glyph("c", 15, 0, 20, 10), glyph("d", 20, 0, 25, 10)};
  const PageText one_line = record(abcd, {0, 0, 0, 0}, {0, 0, 1, 0});
  const PageText two_lines = record(abcd, {0, 0, 1, 1}, {0, 0, 1, 0});
  const PageText back_and_forth = record(abcd, {0, 1, 0, 0}, {0, 0, 0, 0});
  struct Case {
    std::string_view name;
    const PageText& page;
    std::uint64_t start, end;
    std::string_view text;
  };
  const Case cases[] = {
      {"space where flagged", one_line, 0, 4, "ab cd"},
      {"newline and no space at a change of line", two_lines, 0, 4, "ab\ncd"},
      {"A, B, A gives two newlines", back_and_forth, 0, 3, "a\nb\nc"},
      {"a flag on the first glyph is ignored", one_line, 2, 4, "cd"},
      {"empty range", one_line, 2, 2, ""},
      {"start past the end", one_line, 5, 9, ""},
      {"whole page", one_line, 0, UINT64_MAX, "ab cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.page.text_range(c.start, c.end), c.text);
  }
  EXPECT_EQ(one_line.text(), "ab cd");
}

TEST(RangeRects, OnePerStretchOfALine) {
  std::vector<PageGlyph> g;
  for (int i = 0; i < 5; ++i) g.push_back(glyph("x", 10.0f * i, 0, 10.0f * i + 5, 10));
  const PageText t = record(g, {4, 4, 5, 5, 4}, {0, 0, 0, 0, 0});
  EXPECT_EQ(t.range_rects(0, 5), (std::vector<TextRect>{{0, 0, 15, 10}, {20, 0, 35, 10}, {40, 0, 45, 10}}));
  EXPECT_TRUE(t.range_rects(3, 3).empty());
  EXPECT_EQ(t.range_rects(1, 99).size(), 3u);
}

TEST(HitTests, GlyphAtAndNearestGlyph) {
  const PageText t = record({glyph("a", 0, 0, 10, 10), glyph("b", 10, 0, 20, 10)}, {0, 0}, {0, 0});
  EXPECT_EQ(t.glyph_at(10, 5), 0u);  // the shared edge goes to the lower index
  EXPECT_EQ(t.glyph_at(15, 5), 1u);
  EXPECT_EQ(t.glyph_at(25, 5), std::nullopt);
  EXPECT_EQ(t.glyph_at(NAN, 5), std::nullopt);

  // The point lies 2 above A (inside its x extent): score 6; and 5 left of
  // B (inside its y extent): score 5.
  const PageText ab = record({glyph("A", 0, 10, 10, 20), glyph("B", 10, 0, 20, 9)}, {0, 1}, {0, 0});
  EXPECT_EQ(ab.nearest_glyph(5, 8), 1u);
  EXPECT_EQ(ab.nearest_glyph(5, 15), 0u);  // inside A's quad
  // Vertical distance weighs three times the horizontal.
  const PageText below = record({glyph("A", 0, 0, 10, 10), glyph("B", 30, 20, 40, 30)}, {0, 1}, {0, 0});
  EXPECT_EQ(below.nearest_glyph(25, 12), 0u);  // 15 + 3 * 2 against 5 + 3 * 8
  EXPECT_EQ(below.nearest_glyph(28, 15), 1u);  // 18 + 3 * 5 against 2 + 3 * 5

  const PageText single = record({glyph("a", 0, 0, 1, 1)}, {0}, {0});
  EXPECT_EQ(single.nearest_glyph(1000, -1000), 0u);
  EXPECT_EQ(PageText{}.nearest_glyph(0, 0), std::nullopt);
}

TEST(WordAt, Words) {
  // "co-op" without flags, a space glyph, then "x", U+00A0, "y".
  std::vector<PageGlyph> g;
  for (const std::string& c : chars("co-op")) g.push_back(glyph(c, 0, 0, 1, 1));
  g.push_back(glyph(" ", 0, 0, 1, 1));
  for (const std::string c : {"x", "\xC2\xA0", "y"}) g.push_back(glyph(c, 0, 0, 1, 1));
  g.push_back(glyph("z", 0, 0, 1, 1));
  const PageText t = record(g, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    std::uint64_t at;
    std::optional<GlyphWord> word;
  };
  const Case cases[] = {
      {0, GlyphWord{0, 4}},   {2, GlyphWord{0, 4}},  // a hyphen does not end a word
      {5, GlyphWord{0, 6}},  // the glyph clicked belongs to the word whatever it is
      {6, GlyphWord{6, 6}},  // a no-break space ends the word on each side
      {7, GlyphWord{6, 8}},   {8, GlyphWord{8, 8}},
      {9, GlyphWord{9, 9}},                          // a change of line ends a word
      {10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(t.word_at(c.at), c.word);
  }
}

TEST(Selection, DoubleAndTripleClick) {
  const PageText t = page_from({chars("first line here"), chars("second line")});
  // A double click on the "l" of "line" selects the word.
  const auto hit = t.nearest_glyph(10 + 5 * 6 + 2, 15);
  ASSERT_TRUE(hit);
  const auto word = t.word_at(*hit);
  ASSERT_TRUE(word);
  EXPECT_EQ(t.text_range(word->first, word->last + 1), "line");
  // A triple click selects the run of glyphs sharing the line number.
  const auto on_second = t.nearest_glyph(12, 30);
  ASSERT_TRUE(on_second);
  std::uint64_t first = *on_second, last = *on_second;
  while (first > 0 && t.lines[first - 1] == t.lines[*on_second]) --first;
  while (last + 1 < t.glyphs.size() && t.lines[last + 1] == t.lines[*on_second]) ++last;
  EXPECT_EQ(t.text_range(first, last + 1), "second line");
  EXPECT_EQ(t.range_rects(first, last + 1).size(), 1u);
}

TEST(ColumnSelection, GlyphsInRect) {
  const PageText t = page_from({chars("ab"), chars("cd")});
  // Box centres: a (12.5, 15), b (17.5, 15), c (12.5, 29), d (17.5, 29).
  EXPECT_EQ(t.glyphs_in_rect({10, 10, 15, 30}), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(t.glyphs_in_rect({15, 30, 10, 10}), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(t.glyphs_in_rect({12.5f, 15, 12.5f, 15}), (std::vector<std::uint64_t>{0}));  // edges count
  EXPECT_EQ(t.glyphs_in_rect({NAN, 10, 17.5f, 16}), (std::vector<std::uint64_t>{1}));
}

TEST(ColumnSelection, GlyphRects) {
  std::vector<PageGlyph> g;
  for (int i = 0; i < 12; ++i) g.push_back(glyph("x", 5.0f * i, 0, 5.0f * i + 5, 10));
  const PageText t = record(g, std::vector<std::uint32_t>(12, 0), std::vector<std::uint8_t>(12, 0));
  const std::uint64_t split[] = {3, 4, 9, 10};
  EXPECT_EQ(t.glyph_rects(split), (std::vector<TextRect>{{15, 0, 25, 10}, {45, 0, 55, 10}}));
  const std::uint64_t stopped[] = {3, 4, 99, 9, 10};
  EXPECT_EQ(t.glyph_rects(stopped), (std::vector<TextRect>{{15, 0, 25, 10}}));
  EXPECT_TRUE(t.glyph_rects({}).empty());
}

TEST(ColumnSelection, ColumnText) {
  const auto word = [](std::string_view text, float x, float top, std::vector<PageGlyph>& out,
                       std::vector<std::uint32_t>& lines, std::uint32_t line) {
    for (const std::string& c : chars(text)) {
      out.push_back(glyph(c, x, top, x + 5, top + 10));
      lines.push_back(line);
      x += 5;
    }
  };
  struct Case {
    std::string_view name;
    std::function<PageText()> page;
    std::string_view text;
  };
  const Case cases[] = {
      {"two cells of a table row",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("first", 10, 0, g, l, 0);
         word("other", 200, 0, g, l, 0);
         return record(g, l, std::vector<std::uint8_t>(g.size(), 0));
       },
       "first\tother"},
      {"close words stay one cell",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("ab", 10, 0, g, l, 0);
         word("cd", 24, 0, g, l, 0);
         std::vector<std::uint8_t> f(g.size(), 0);
         f[2] = 1;
         return record(g, l, f);
       },
       "ab cd"},
      {"two rows",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("up", 10, 95, g, l, 0);
         word("down", 10, 107, g, l, 1);
         return record(g, l, std::vector<std::uint8_t>(g.size(), 0));
       },
       "up\ndown"},
      {"different lines in one band form one row",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("left", 10, 0, g, l, 0);
         word("right", 100, 3, g, l, 1);
         word("next", 10, 14, g, l, 2);
         return record(g, l, std::vector<std::uint8_t>(g.size(), 0));
       },
       "left\tright\nnext"},
      {"right-to-left row",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("\xD7\x90\xD7\x91", 10, 0, g, l, 0);
         word("\xD7\x92\xD7\x93", 100, 0, g, l, 0);
         return record(g, l, std::vector<std::uint8_t>(g.size(), 0));
       },
       "\xD7\x92\xD7\x93\t\xD7\x90\xD7\x91"},
      {"a digits cell keeps the row left to right",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("\xD7\x90\xD7\x91", 10, 0, g, l, 0);
         word("\xD7\x92\xD7\x93", 100, 0, g, l, 0);
         word("42", 200, 0, g, l, 0);
         return record(g, l, std::vector<std::uint8_t>(g.size(), 0));
       },
       "\xD7\x90\xD7\x91\t\xD7\x92\xD7\x93\t42"},
      {"rotated text: pieces as built",
       [&] {
         std::vector<PageGlyph> g;
         std::vector<std::uint32_t> l;
         word("b", 10, 20, g, l, 0);
         word("a", 100, 0, g, l, 0);
         g[1].direction = {0, 1};
         return record(g, l, std::vector<std::uint8_t>(g.size(), 0));
       },
       "b\na"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText t = c.page();
    std::vector<std::uint64_t> all(t.glyphs.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    EXPECT_EQ(t.column_text(all), c.text);
  }
  EXPECT_EQ(PageText{}.column_text({}), "");
}

}  // namespace
}  // namespace pdfdrell::render
