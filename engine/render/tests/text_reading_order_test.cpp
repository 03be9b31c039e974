#include "engine/render/text/reading_order.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/tests/text_test_support.h"

namespace pdfdrell::render {
namespace {

using testing::append;
using testing::glyph;
using testing::lay;
using testing::lay_rtl;
using testing::read_order;
using testing::read_text;

using Glyphs = std::vector<PageGlyph>;

// Every glyph of `g` drawn again `dx` to the right.
Glyphs shifted(const Glyphs& g, float dx, float dy = 0) {
  Glyphs out = g;
  for (PageGlyph& p : out) {
    p.bbox.x0 += dx, p.bbox.x1 += dx, p.bbox.y0 += dy, p.bbox.y1 += dy;
    for (TextPoint& q : p.quad) q.x += dx, q.y += dy;
  }
  return out;
}

TEST(ReadingOrder, EmptyInput) {
  const ReadingOrder r = compute_reading_order({});
  EXPECT_TRUE(r.order.empty());
  EXPECT_TRUE(r.lines.empty());
  EXPECT_TRUE(r.space_before.empty());
}

TEST(ReadingOrder, Layouts) {
  struct Case {
    std::string_view name;
    std::function<Glyphs()> page;
    std::string_view text;
  };
  const Case cases[] = {
      {"words from gaps", [] { return lay("hello world", 10, 10); }, "hello world"},
      {"space glyphs are not doubled", [] { return lay("hello world", 10, 10, 10, 5, true); },
       "hello world"},
      {"lines top to bottom whatever the content order",
       [] {
         Glyphs g = lay("second line", 10, 30);
         append(g, lay("first line", 10, 15));
         return g;
       },
       "first line\nsecond line"},
      {"line drawn right to left comes out left to right",
       [] {
         Glyphs g = lay("abc", 10, 10);
         return Glyphs{g[2], g[1], g[0]};
       },
       "abc"},
      {"two columns drawn row by row",
       [] {
         Glyphs g;
         for (int row = 0; row < 3; ++row) {
           append(g, lay("left" + std::to_string(row), 10, 10 + 14.0f * row));
           append(g, lay("right" + std::to_string(row), 200, 10 + 14.0f * row));
         }
         return g;
       },
       "left0\nleft1\nleft2\nright0\nright1\nright2"},
      {"heading over two columns",
       [] {
         Glyphs g = lay("a heading across the two columns of the page", 10, 10);
         for (int row = 0; row < 3; ++row) {
           append(g, lay("right" + std::to_string(row), 200, 40 + 14.0f * row));
           append(g, lay("left" + std::to_string(row), 10, 40 + 14.0f * row));
         }
         return g;
       },
       "a heading across the two columns of the page\nleft0\nleft1\nleft2\nright0\nright1\nright2"},
      {"simulated bold: each glyph drawn twice",
       [] {
         Glyphs g;
         for (const PageGlyph& p : lay("bold", 10, 10)) {
           g.push_back(p);
           g.push_back(shifted({p}, 0.05f)[0]);
         }
         return g;
       },
       "bold"},
      {"zero-width copy uses the vertical tolerance",
       [] { return Glyphs{glyph("|", 10, 10, 10, 20), glyph("|", 11.5f, 10, 11.5f, 20)}; }, "|"},
      {"line painted twice: the second copy is dropped",
       [] {
         Glyphs g = lay("painted twice", 10, 10);
         append(g, lay("other", 10, 30));
         append(g, shifted(lay("painted twice", 10, 10), 0.1f));
         return g;
       },
       "painted twice\nother"},
      {"line repeated 0.3 heights away is kept",
       [] {
         Glyphs g = lay("ab cd", 10, 10);
         append(g, shifted(lay("ab cd", 10, 10), 0, 3));
         return g;
       },
       "ab cd\nab cd"},
      {"footnote number raised in the line",
       [] {
         Glyphs g = lay("note", 10, 10);
         g.push_back(glyph("1", 30, 7, 33.5f, 14));  // 70% high, raised by a third
         append(g, lay("and more", 38, 10));
         return g;
       },
       "note1 and more"},
      {"raised ordinal suffix drawn apart joins its number",
       [] {
         Glyphs g = lay("page 2", 10, 10);
         append(g, lay("below", 10, 40));
         g.push_back(glyph("n", 40, 7, 43.5f, 14));
         g.push_back(glyph("d", 43.5f, 7, 47, 14));
         return g;
       },
       "page 2nd\nbelow"},
      {"accent drawn after its letter",
       [] {
         Glyphs g = lay("cafe", 10, 10);
         g.push_back(glyph("\xCC\x81", 24.5f, 8, 26, 12));  // U+0301 over the e, starting left of it
         return g;
       },
       "cafe\xCC\x81"},
      {"dot leader with a page number",
       [] {
         Glyphs g = lay("Intro", 10, 10);
         for (int i = 0; i < 12; ++i) g.push_back(glyph(".", 45 + 8.0f * i, 10, 47 + 8.0f * i, 20));
         append(g, lay("12", 150, 10));
         return g;
       },
       "Intro . . . . . . . . . . . . 12"},
      {"table cells on one baseline share a line",
       [] {
         // Four heights apart: too far for one line, close enough for one row.
         Glyphs g = lay("Name", 10, 10);
         append(g, lay("Value", 70, 10));
         append(g, lay("Next", 10, 80));
         return g;
       },
       "Name Value\nNext"},
      {"baselines a quarter height apart are separate lines",
       [] {
         Glyphs g = lay("Left", 10, 10);
         append(g, lay("Right", 70, 12.5f));
         return g;
       },
       "Left\nRight"},
      {"tight Chinese text gets no spaces",
       [] {
         Glyphs g;
         const char* chars[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE5\xAD\x97", "\xE7\xAC\xA6"};
         float x = 10;
         for (int i = 0; i < 4; ++i, x += i == 2 ? 14 : 10.5f) g.push_back(glyph(chars[i], x, 10, x + 10, 20));
         return g;
       },
       "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6"},
      {"Thai vowel drawn beside its consonant",
       [] {
         Glyphs g = lay("ab", 10, 10);
         g.push_back(glyph("\xE0\xB8\x81", 30, 10, 35, 20));   // ko kai
         g.push_back(glyph("\xE0\xB8\xB4", 37, 10, 39, 20));   // sara i, 2 units right
         return g;
       },
       "ab \xE0\xB8\x81\xE0\xB8\xB4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(c.page()), c.text);
  }
}

TEST(ReadingOrder, RightToLeft) {
  struct Case {
    std::string_view name;
    std::function<Glyphs()> page;
    std::string_view text;
  };
  // Hebrew alef bet gimel dalet, Arabic alef lam, digits.
  const Case cases[] = {
      {"Hebrew drawn right to left", [] { return lay_rtl("\xD7\x90\xD7\x91 \xD7\x92\xD7\x93", 100, 10); },
       "\xD7\x90\xD7\x91 \xD7\x92\xD7\x93"},
      {"number inside a Hebrew line keeps its order",
       [] {
         // Visual order left to right: dalet gimel, 123, bet alef.
         Glyphs g;
         append(g, lay_rtl("\xD7\x90\xD7\x91", 100, 10));
         append(g, lay("123", 65, 10));
         append(g, lay_rtl("\xD7\x92\xD7\x93", 60, 10));
         return g;
       },
       "\xD7\x90\xD7\x91 123 \xD7\x92\xD7\x93"},
      {"percentage with a decimal point in an Arabic line",
       [] {
         Glyphs g;
         append(g, lay_rtl("\xD8\xA7\xD9\x84", 100, 10));
         append(g, lay("%12.5", 55, 10));
         return g;
       },
       "\xD8\xA7\xD9\x84 %12.5"},
      {"English word inside an Arabic line",
       [] {
         Glyphs g;
         append(g, lay_rtl("\xD8\xA7\xD9\x84\xD8\xA7\xD9\x84", 150, 10));
         append(g, lay("PDF", 105, 10));
         append(g, lay_rtl("\xD9\x84\xD8\xA7", 95, 10));
         return g;
       },
       "\xD8\xA7\xD9\x84\xD8\xA7\xD9\x84 PDF \xD9\x84\xD8\xA7"},
      {"one Arabic word among Latin words",
       [] {
         Glyphs g = lay("see", 10, 10);
         append(g, lay_rtl("\xD8\xA7\xD9\x84", 40, 10));
         append(g, lay("here", 45, 10));
         return g;
       },
       "see \xD8\xA7\xD9\x84 here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(c.page()), c.text);
  }
}

TEST(ReadingOrder, LineNumbersAndFlagsAreParallel) {
  Glyphs g = lay("one two", 10, 10);
  append(g, lay("three", 10, 30));
  const ReadingOrder r = compute_reading_order(g);
  ASSERT_EQ(r.order.size(), g.size());
  EXPECT_EQ(r.lines, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(r.space_before, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace pdfdrell::render
