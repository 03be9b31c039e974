#include "engine/cos/text_string.h"

#include <gtest/gtest.h>

namespace pdfdrell::cos {
namespace {

using namespace std::string_literals;

TEST(TextString, Encode) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case kCases[] = {
      {"Hello", "Hello"},
      {"a\nb\tc\r", "a\nb\tc\r"},
      {"a\fb", "\xFE\xFF\0a\0\x0C\0b"s},
      {"\x7F", "\xFE\xFF\0\x7F"s},
      {"caf\xC3\xA9", "\xFE\xFF\0c\0a\0f\0\xE9"s},
      {"\xF0\x9F\x98\x80", "\xFE\xFF\xD8\x3D\xDE\x00"s},  // U+1F600 as a surrogate pair
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    PdfString s = encode_text_string(c.text);
    EXPECT_EQ(s.bytes, c.bytes);
    EXPECT_FALSE(s.hex);
    EXPECT_EQ(decode_text_string(s.bytes), c.text);
  }
}

TEST(TextString, Decode) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case kCases[] = {
      {"\xFE\xFF\0A"s, "A"},
      {"\xFE\xFF", ""},
      {"\xFE\xFF\xFE\xFF\0A"s, "A"},  // a second mark is skipped
      {"\xFE\xFF\0A\0"s, "A"},        // a final odd byte is ignored
      {"\xFE\xFF\xD8\x00\x00\x41"s, "\xEF\xBF\xBD" "A"},
      {"\xFE\xFF\xDC\x00"s, "\xEF\xBF\xBD"},
      {"\xFE\xFF\xD8\x00"s, "\xEF\xBF\xBD"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBF\xC3\xA9", "\xC3\xA9"},
      {"\xEF\xBB\xBF\xFF", "\xEF\xBF\xBD"},
      {"\xEF\xBB\xBF\xE2\x82", "\xEF\xBF\xBD"},  // a truncated sequence is one U+FFFD
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "A", "A"},
      {"A\xEF\xBB\xBF", "A\xEF\xBB\xBF"},  // a mark after text stays
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE9", "\xC3\xA9"},         // not UTF-8: PDFDocEncoding (Latin-1 here)
      {"\x80", "\xE2\x80\xA2"},     // bullet
      {"\x9F", "\xEF\xBF\xBD"},     // undefined in PDFDocEncoding
      {"\x18", "\xCB\x98"},         // breve
      {"\xA0", "\xE2\x82\xAC"},     // euro
      {"\xAD", "\xC2\xAD"},
      {"\xFF\xFE\x41\x00"s, "\xC3\xBF\xC3\xBE" "A\0"s},  // a little-endian mark is not one
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(decode_text_string(c.bytes), c.text);
    EXPECT_TRUE(text_string_equals(c.bytes, c.text));
  }
}

TEST(TextString, EqualsStopsAtTheFirstDifference) {
  const std::string ab = "\xFE\xFF\0A\0B"s;
  EXPECT_TRUE(text_string_equals(ab, "AB"));
  EXPECT_FALSE(text_string_equals(ab, "A"));
  EXPECT_FALSE(text_string_equals(ab, "ABC"));
  EXPECT_FALSE(text_string_equals(ab, "AC"));
  EXPECT_TRUE(text_string_equals("", ""));
  EXPECT_TRUE(text_string_equals("\xFE\xFF\xFE\xFF"s, ""));
}

TEST(TextString, ModeIsChosenFromTheBytes) {
  EXPECT_EQ(TextStringChars("\xFE\xFF").mode(), TextStringChars::Mode::Utf16);
  EXPECT_EQ(TextStringChars("\xFE").mode(), TextStringChars::Mode::PdfDoc);
  EXPECT_EQ(TextStringChars("\xEF\xBB\xBF").mode(), TextStringChars::Mode::MarkedUtf8);
  EXPECT_EQ(TextStringChars("\xC3\xA9").mode(), TextStringChars::Mode::Utf8);
  EXPECT_EQ(TextStringChars("plain").mode(), TextStringChars::Mode::PdfDoc);
}

}  // namespace
}  // namespace pdfdrell::cos
