#include <gtest/gtest.h>

#include "engine/render/text/hex_colour.h"
#include "engine/render/text/ligatures.h"

namespace pdfdrell::render {
namespace {

TEST(ExpandLigatures, Table) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\xEF\xAC\x80", "ff"},
      {"\xEF\xAC\x81", "fi"},
      {"\xEF\xAC\x82", "fl"},
      {"\xEF\xAC\x83", "ffi"},
      {"\xEF\xAC\x84", "ffl"},
      {"\xEF\xAC\x85", "st"},  // long s and t reads as st too
      {"\xEF\xAC\x86", "st"},
      {"o\xEF\xAC\x83" "ce \xEF\xAC\x82y", "office fly"},
      // The rest of the block (Armenian U+FB13, Hebrew U+FB1D) stays.
      {"\xEF\xAC\x93\xEF\xAC\x9D", "\xEF\xAC\x93\xEF\xAC\x9D"},
      {"\xEF\xAC", "\xEF\xAC"},  // a cut-off sequence is copied as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(expand_ligatures(std::string(c.in)), c.out);
  }
}

TEST(ExpandLigatures, UnchangedTextIsNotCopied) {
  std::string text(100, 'a');
  const char* storage = text.data();
  const std::string out = expand_ligatures(std::move(text));
  EXPECT_EQ(out.data(), storage);
}

TEST(HexColour, Accepted) {
  using Rgb = std::array<std::uint8_t, 3>;
  EXPECT_EQ(parse_hex_colour("text", "#00ff00"), (Rgb{0, 255, 0}));
  EXPECT_EQ(parse_hex_colour("text", "#00FF00"), (Rgb{0, 255, 0}));
  EXPECT_EQ(parse_hex_colour("background", "#1a2B3c"), (Rgb{0x1A, 0x2B, 0x3C}));
}

TEST(HexColour, RejectedWithTheQuotedInput) {
  struct Case {
    std::string_view role, input, error;
  };
  const Case cases[] = {
      {"text", "#0f0", "invalid text colour \"#0f0\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"background", "00ff00", "invalid background colour \"00ff00\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", " #00ff00", "invalid text colour \" #00ff00\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", "#00ff00 ", "invalid text colour \"#00ff00 \"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", "#00fg00", "invalid text colour \"#00fg00\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", "#\xEF\xBC\x90\xEF\xBC\x90", "invalid text colour \"#\xEF\xBC\x90\xEF\xBC\x90\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", "", "invalid text colour \"\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", "#\"0\t0ff", "invalid text colour \"#\\\"0\\t0ff\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", "a\\b\r\n", "invalid text colour \"a\\\\b\\r\\n\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"text", std::string_view("#\0\x1b\xC2\xA0", 5), "invalid text colour \"#\\0\\u{1b}\\u{a0}\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto r = parse_hex_colour(c.role, c.input);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace pdfdrell::render
