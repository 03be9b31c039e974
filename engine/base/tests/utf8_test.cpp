#include "engine/base/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string repeat_fffd(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kFffd;
  return out;
}

TEST(Utf8, DecodesOneCharacterAndItsMaximalSubpart) {
  struct Case {
    std::string_view text;
    char32_t code_point;
    std::size_t length;
    bool valid;
  };
  const Case cases[] = {
      {"A", U'A', 1, true},
      {"\xC2\x80", 0x80, 2, true},
      {"\xDF\xBF", 0x7FF, 2, true},
      {"\xE0\xA0\x80", 0x800, 3, true},
      {"\xEF\xBF\xBF", 0xFFFF, 3, true},
      {"\xF0\x90\x80\x80", 0x10000, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\x80", 0xFFFD, 1, false},              // a continuation byte alone
      {"\xC0\xAF", 0xFFFD, 1, false},          // overlong lead
      {"\xC1\xBF", 0xFFFD, 1, false},
      {"\xE0\x9F\xBF", 0xFFFD, 1, false},      // overlong three-byte form
      {"\xED\xA0\x80", 0xFFFD, 1, false},      // a surrogate
      {"\xF0\x8F\xBF\xBF", 0xFFFD, 1, false},  // overlong four-byte form
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0xFFFD, 1, false},
      {"\xFF", 0xFFFD, 1, false},
      {"\xE2\x82", 0xFFFD, 2, false},          // truncated: both bytes are one subpart
      {"\xE2\x82" "A", 0xFFFD, 2, false},      // broken by an ASCII byte
      {"\xF0\x9F\x98", 0xFFFD, 3, false},
      {"\xF0\x9F\x98" "\xF0", 0xFFFD, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const Utf8Char got = decode_utf8(c.text, 0);
    EXPECT_EQ(got.code_point, c.code_point);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.valid, c.valid);
    EXPECT_EQ(decode_utf8_at(c.text, 0).has_value(), c.valid);
  }
  EXPECT_FALSE(decode_utf8_at("A", 1).has_value());  // past the end
}

// The two replacement rules differ only where a malformed stretch is longer
// than one byte; each caller keeps the one it had.
TEST(Utf8, LossyConversionByMaximalSubpartAndBytewise) {
  struct Case {
    std::string in;
    std::string by_subpart;
    std::string bytewise;
  };
  const Case cases[] = {
      {"Standard", "Standard", "Standard"},
      {"", "", ""},
      {"a\xFF" "b", "a" + repeat_fffd(1) + "b", "a" + repeat_fffd(1) + "b"},
      {"\xE2\x82", repeat_fffd(1), repeat_fffd(2)},  // truncated sequence
      {"\xE2\x82" "A", repeat_fffd(1) + "A", repeat_fffd(2) + "A"},
      {"\xF0\x9F\x98", repeat_fffd(1), repeat_fffd(3)},
      {"\xC0\xAF", repeat_fffd(2), repeat_fffd(2)},  // overlong form
      {"\xED\xA0\x80", repeat_fffd(3), repeat_fffd(3)},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"x\xE0\xA0", "x" + repeat_fffd(1), "x" + repeat_fffd(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(lossy_utf8(c.in), c.by_subpart);
    EXPECT_EQ(lossy_utf8_bytewise(c.in), c.bytewise);

    std::string stepped;
    for (std::size_t pos = 0; pos < c.in.size();) append_utf8(stepped, next_code_point(c.in, pos));
    EXPECT_EQ(stepped, c.by_subpart);
    std::string visited;
    for_each_code_point_bytewise(c.in, [&](char32_t cp) { append_utf8(visited, cp); });
    EXPECT_EQ(visited, c.bytewise);
    EXPECT_EQ(is_valid_utf8(c.in), c.by_subpart == c.in && c.in.find(kFffd) == std::string::npos);
  }
}

TEST(Utf8, AppendsEveryScalarValueAndReplacesTheRest) {
  struct Case {
    char32_t code_point;
    std::string_view bytes;
  };
  const Case cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, kFffd},  // surrogates cannot be written
      {0xDFFF, kFffd},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, kFffd},
      {0xFFFFFFFF, kFffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    std::string out;
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, c.bytes);
    const Utf8Char back = decode_utf8(out, 0);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.length, out.size());
  }
}

TEST(Utf8, BoundariesAndPrefixesKeepWholeCharacters) {
  const std::string_view text = "a\xC3\xA9\xE2\x82\xAC";  // a, é, €
  const std::vector<bool> boundary = {true, true, false, true, false, false, true};
  for (std::size_t at = 0; at <= text.size(); ++at) {
    EXPECT_EQ(is_utf8_boundary(text, at), boundary[at]) << at;
  }
  EXPECT_FALSE(is_utf8_boundary(text, text.size() + 1));
  struct Case {
    std::size_t max_bytes;
    std::string_view prefix;
  };
  const Case cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, text}, {99, text}};
  for (const Case& c : cases) EXPECT_EQ(utf8_prefix(text, c.max_bytes), c.prefix) << c.max_bytes;
}

TEST(Utf16, EncodesCharactersAndReadsUnitsBack) {
  struct Case {
    char32_t code_point;
    std::u16string units;
  };
  const Case cases[] = {
      {U'A', u"A"},
      {0xFFFF, std::u16string(1, char16_t{0xFFFF})},
      {0x10000, u"\U00010000"},
      {0x1F600, u"\U0001F600"},
      {0x10FFFF, u"\U0010FFFF"},
      {0xD800, u"\uFFFD"},  // a surrogate is no character
      {0x110000, u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    std::u16string out = u"x";
    EXPECT_EQ(append_utf16(out, c.code_point), c.units.size());
    EXPECT_EQ(out, u"x" + c.units);
  }

  struct Text {
    std::u16string units;
    std::string utf8;
  };
  const Text texts[] = {
      {u"Office\u00A0Laser", "Office\xC2\xA0Laser"},
      {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
      {std::u16string(1, char16_t{0xD800}) + u"x", std::string(kFffd) + "x"},  // lone high
      {std::u16string(1, char16_t{0xDC00}) + u"x", std::string(kFffd) + "x"},  // lone low
      {u"a" + std::u16string(1, char16_t{0xD83D}), "a" + std::string(kFffd)},  // high at the end
      {std::u16string(u"A\0B", 3), std::string("A\0B", 3)},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(utf16_to_utf8(t.units), t.utf8);
    const std::vector<std::uint16_t> plain(t.units.begin(), t.units.end());
    EXPECT_EQ(utf16_to_utf8(plain), t.utf8);
  }
}

}  // namespace
}  // namespace pdfdrell
