#include "engine/fonts/standard14.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/fonts/win_ansi.h"
#include "tools/testing/peer.h"

namespace pdfdrell::fonts {
namespace {

std::string bytes_text(const ByteVector& b) { return std::string(b.begin(), b.end()); }

TEST(StandardFontWidths, AgreeWithThePublishedMetrics) {
  struct Entry {
    StandardFont font;
    int code;
    int width;
  };
  constexpr Entry kEntries[] = {
      {StandardFont::Helvetica, 32, 278},   {StandardFont::Helvetica, 33, 278},
      {StandardFont::Helvetica, 64, 1015},  {StandardFont::Helvetica, 65, 667},
      {StandardFont::Helvetica, 87, 944},   {StandardFont::Helvetica, 97, 556},
      {StandardFont::Helvetica, 105, 222},  {StandardFont::Helvetica, 109, 833},
      {StandardFont::Helvetica, 128, 556},  {StandardFont::Helvetica, 149, 350},
      {StandardFont::Helvetica, 160, 278},  {StandardFont::Helvetica, 173, 333},
      {StandardFont::Helvetica, 198, 1000}, {StandardFont::HelveticaBold, 32, 278},
      {StandardFont::HelveticaBold, 64, 975}, {StandardFont::HelveticaBold, 65, 722},
      {StandardFont::HelveticaBold, 97, 556}, {StandardFont::HelveticaBold, 105, 278},
      {StandardFont::TimesRoman, 32, 250},  {StandardFont::TimesRoman, 64, 921},
      {StandardFont::TimesRoman, 65, 722},  {StandardFont::TimesRoman, 87, 944},
      {StandardFont::TimesRoman, 97, 444},  {StandardFont::TimesRoman, 105, 278},
      {StandardFont::TimesRoman, 128, 500}, {StandardFont::TimesBoldItalic, 32, 250},
      {StandardFont::TimesBoldItalic, 64, 832}, {StandardFont::TimesBoldItalic, 65, 667},
      {StandardFont::TimesBoldItalic, 97, 500}, {StandardFont::Symbol, 32, 250},
      {StandardFont::Symbol, 97, 631},      {StandardFont::Symbol, 160, 750},
      {StandardFont::ZapfDingbats, 32, 278}, {StandardFont::ZapfDingbats, 33, 974},
      {StandardFont::ZapfDingbats, 52, 846}, {StandardFont::ZapfDingbats, 53, 762},
      // a23 at 55 and a25 at 56, as Adobe's ZapfDingbats metrics place them.
      {StandardFont::ZapfDingbats, 55, 571}, {StandardFont::ZapfDingbats, 56, 677},
      {StandardFont::ZapfDingbats, 108, 791}, {StandardFont::ZapfDingbats, 110, 761},
      {StandardFont::ZapfDingbats, 117, 788}, {StandardFont::ZapfDingbats, 128, 390},
      {StandardFont::ZapfDingbats, 141, 334},
  };
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(std::string(standard_font_name(e.font)) + " " + std::to_string(e.code));
    EXPECT_EQ(STANDARD_FONT_WIDTHS[static_cast<int>(e.font)][e.code], e.width);
  }
}

TEST(StandardFontWidths, HoldZeroWhereTheEncodingHasNoGlyph) {
  for (int row = 0; row < 12; ++row) {
    SCOPED_TRACE(STANDARD_FONT_NAMES[row]);
    for (int code : {0, 9, 10, 31, 127, 129, 141, 143, 144, 157}) {
      EXPECT_EQ(STANDARD_FONT_WIDTHS[row][code], 0) << code;
    }
    for (int code = 32; code < 256; ++code) {
      bool has_glyph = code != 127 && code != 129 && code != 141 && code != 143 &&
                       code != 144 && code != 157;
      if (row >= 8) {
        EXPECT_EQ(STANDARD_FONT_WIDTHS[row][code], has_glyph ? 600 : 0) << code;
      }
      if (has_glyph) {
        EXPECT_GT(STANDARD_FONT_WIDTHS[row][code], 0) << code;
      }
    }
  }
  for (int code = 128; code < 160; ++code) EXPECT_EQ(STANDARD_FONT_WIDTHS[12][code], 0) << code;
  for (int code = 142; code <= 160; ++code) EXPECT_EQ(STANDARD_FONT_WIDTHS[13][code], 0) << code;
}

TEST(MatchStandard14, ChoosesTheFaceByFamilyAndStyleWords) {
  using M = Standard14Match;
  struct Case {
    std::string_view name;
    Standard14Match match;
  };
  const Case kCases[] = {
      {"ABCDEF+Arial-BoldItalicMT", M::exact(StandardFont::HelveticaBoldOblique)},
      {"Times New Roman", M::exact(StandardFont::TimesRoman)},
      {"CourierNewPS-BoldMT", M::exact(StandardFont::CourierBold)},
      {"DejaVuSansMono-Bold", M::generic(StandardFont::CourierBold)},
      {"NotoSerif-Italic", M::generic(StandardFont::TimesItalic)},
      {"Microsoft Sans Serif", M::no_match()},
      {"Cambria-Bold", M::no_match()},
      {"Wingdings", M::no_match()},
      {"SymbolMT", M::exact(StandardFont::Symbol)},
      {"ZapfDingbatsITC", M::exact(StandardFont::ZapfDingbats)},
      {"ITC-Dingbats-Bold", M::exact(StandardFont::ZapfDingbats)},  // no style for dingbats
      {"Helvetica-Oblique", M::exact(StandardFont::HelveticaOblique)},
      {"Book Antiqua Roman", M::generic(StandardFont::TimesRoman)},
      {"A+B+helvetica,bold", M::exact(StandardFont::HelveticaBold)},  // after the last "+"
      {"Helvetica+Foo", M::no_match()},
      {"", M::no_match()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(match_standard14(c.name), c.match);
  }
}

TEST(WinAnsi, BytesOfSingleCharacters) {
  struct Case {
    char32_t c;
    int byte;  // -1: none
  };
  constexpr Case kCases[] = {
      {U' ', 0x20},    {U'~', 0x7E},    {0x7F, -1},      {0x80, -1},     {0x81, -1},
      {0x9F, -1},      {0xA0, 0xA0},    {0xAD, 0xAD},    {0xFF, 0xFF},   {0x2022, 0x95},
      {0x20AC, 0x80},  {0x0178, 0x9F},  {0x017E, 0x9E},  {U'\t', -1},    {U'\n', -1},
      {0x0100, -1},    {0x1F600, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    auto b = win_ansi_byte(c.c);
    if (c.byte < 0) {
      EXPECT_FALSE(b);
    } else {
      EXPECT_EQ(b, c.byte);
    }
  }
}

TEST(WinAnsi, EncodesEveryCharacterAsOneByte) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  const Case kCases[] = {
      {"\xC3\xA9\xE2\x82\xAC\xCE\xA9", "\xE9\x80?"},  // é € Ω
      {"a\tb", "a b"},
      {"a\nb\rc", "a?b?c"},
      {"", ""},
      {"\xF0\x9F\x98\x80", "?"},  // one character, one byte
      {"a\xFF" "b", "a?b"},       // a stray byte is one unreadable character
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bytes_text(encode_win_ansi(c.text)), c.bytes);
  }
}

TEST(WinAnsi, FirstCharacterOutsideTheEncoding) {
  EXPECT_EQ(first_non_win_ansi_character("line one\r\n\tline two"), std::nullopt);
  EXPECT_EQ(first_non_win_ansi_character("Stra\xC3\x9F" "e \xE2\x86\x92 K\xC3\xB6ln"),
            char32_t{0x2192});
  EXPECT_EQ(first_non_win_ansi_character("a\x01"), char32_t{1});
  EXPECT_EQ(first_non_win_ansi_character(""), std::nullopt);
}

TEST(LiteralString, EscapesOnlyParenthesesBackslashAndLineEnds) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case kCases[] = {
      {"a(b)\\c", "(a\\(b\\)\\\\c)"},
      {"\n", "(\\n)"},
      {"\r", "(\\r)"},
      {"\t", "(\t)"},
      {std::string_view("\0\x7F\xFF", 3), std::string_view("(\0\x7F\xFF)", 5)},
      {"", "()"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(bytes_text(write_literal_string(as_bytes(c.in))), c.out);
  }
}

TEST(TextWidth, AddsTheRowEntriesOfTheEncodedBytes) {
  EXPECT_DOUBLE_EQ(standard_font_text_width(StandardFont::Helvetica, "Hello", 12), 27.336);
  EXPECT_DOUBLE_EQ(helvetica_text_width("Hello", 12), 27.336);
  for (auto f : {StandardFont::Courier, StandardFont::CourierBold, StandardFont::CourierOblique,
                 StandardFont::CourierBoldOblique}) {
    EXPECT_DOUBLE_EQ(standard_font_text_width(f, "Wxyzi", 10), 30);
  }
  // Unencodable characters measure as "?", a TAB as a blank.
  EXPECT_DOUBLE_EQ(helvetica_text_width("\xD0\x96", 1000), 556);
  EXPECT_DOUBLE_EQ(helvetica_text_width("\t", 1000), 278);
  EXPECT_DOUBLE_EQ(helvetica_text_width("", 12), 0);
  // Symbol is measured by the byte that is written: "a" is alpha there.
  EXPECT_DOUBLE_EQ(standard_font_text_width(StandardFont::Symbol, "a", 1000), 631);
}

// Poppler's built-in metrics for the base-14 faces come from the same Adobe
// files: the width of each word of a pangram must agree in every Latin face.
TEST(TextWidth, AgreesWithPopplerForEveryLatinFace) {
  if (!testing::peer_available("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::string words[] = {"Quick", "brown", "fox,", "jumps!", "\xC3\x9C" "ber", "\xE2\x80\x9C" "lazy\xE2\x80\x9D",
                               "D\xC3\xB8gs", "\xE2\x82\xAC" "19.90", "@(x)", "Wj\xC3\xA6ldig"};
  testing::TempDir dir;
  for (int face = 0; face < 12; ++face) {
    SCOPED_TRACE(STANDARD_FONT_NAMES[face]);
    std::string content;
    for (std::size_t i = 0; i < std::size(words); ++i) {
      ByteVector literal = write_literal_string(encode_win_ansi(words[i]));
      content += "BT /F 100 Tf 10 " + std::to_string(100 + 150 * i) + " Td " +
                 bytes_text(literal) + " Tj ET\n";
    }
    std::string pdf =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 900 1700]/Resources<</Font<</F 4 0 "
        "R>>>>/Contents 5 0 R>>endobj\n4 0 obj<</Type/Font/Subtype/Type1/BaseFont/" +
        std::string(STANDARD_FONT_NAMES[face]) +
        "/Encoding/WinAnsiEncoding>>endobj\n5 0 obj<</Length " + std::to_string(content.size()) +
        ">>stream\n" + content + "\nendstream endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    testing::write_file(dir / "w.pdf", pdf);
    auto result = testing::run_peer({"pdftotext", "-bbox", (dir / "w.pdf").string(), "-"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    int seen = 0;
    for (std::size_t at = result.out.find("<word "); at != std::string::npos;
         at = result.out.find("<word ", at + 1)) {
      double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
      ASSERT_EQ(std::sscanf(result.out.c_str() + at,
                            "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x_min,
                            &y_min, &x_max, &y_max),
                4);
      auto index = static_cast<std::size_t>(std::lround((1700 - y_max - 100) / 150.0));
      ASSERT_LT(index, std::size(words));
      EXPECT_NEAR(x_max - x_min,
                  standard_font_text_width(static_cast<StandardFont>(face), words[index], 100), 0.05)
          << words[index];
      ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(std::size(words)));
  }
}

}  // namespace
}  // namespace pdfdrell::fonts
