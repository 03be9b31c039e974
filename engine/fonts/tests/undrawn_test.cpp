#include "engine/fonts/undrawn.h"

#include <gtest/gtest.h>

#include "engine/cos/object.h"

namespace pdfdrell::fonts {
namespace {

using cos::Dictionary;
using cos::Object;

TEST(Undrawn, ReadsOnlyADirectNonEmptyString) {
  Dictionary d;
  EXPECT_EQ(undrawn_character(d), std::nullopt);
  d.set(kUndrawnKey, Object(cos::ObjectId{5, 0}));
  EXPECT_EQ(undrawn_character(d), std::nullopt);
  d.set(kUndrawnKey, Object::new_string(""));
  EXPECT_EQ(undrawn_character(d), std::nullopt);
  d.set(kUndrawnKey, Object::new_name("x"));
  EXPECT_EQ(undrawn_character(d), std::nullopt);
  d.set(kUndrawnKey, Object::new_string("xy"));
  EXPECT_EQ(undrawn_character(d), U'x');
}

TEST(Undrawn, RoundTripsThroughTheTextStringEncoding) {
  struct Case {
    char32_t c;
    std::string_view bytes;
  };
  const Case kCases[] = {
      {0x0416, "\xFE\xFF\x04\x16"},
      {0x1F600, std::string_view("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
      {U'A', "A"},
      {U'\t', "\t"},
  };
  for (const Case& c : kCases) {
    Dictionary d{{"Other", Object(1)}, {kUndrawnKey, Object(2)}, {"Last", Object(3)}};
    set_undrawn_character(d, c.c);
    ASSERT_NE(d.find_string(kUndrawnKey), nullptr);
    EXPECT_EQ(d.find_string(kUndrawnKey)->bytes, c.bytes);
    EXPECT_EQ(d.entry(1).key(), kUndrawnKey);  // replaced in its place
    EXPECT_EQ(undrawn_character(d), c.c);
  }
}

TEST(Undrawn, SettingNothingRemovesTheEntry) {
  Dictionary d{{"A", Object(1)}};
  Dictionary before = d;
  set_undrawn_character(d, std::nullopt);
  EXPECT_EQ(d, before);
  set_undrawn_character(d, U'x');
  set_undrawn_character(d, std::nullopt);
  EXPECT_EQ(d, before);
}

TEST(Undrawn, MessageNamesTheCharacterAndItsCode) {
  struct Case {
    char32_t c;
    std::string_view shown;
    std::string_view code;
  };
  const Case kCases[] = {
      {U'\t', "\\t", "0009"},
      {0, "\\0", "0000"},
      {U'"', "\\\"", "0022"},
      {U'\'', "\\'", "0027"},
      {U'\\', "\\\\", "005C"},
      {0x0416, "\xD0\x96", "0416"},
      {0x1F600, "\xF0\x9F\x98\x80", "1F600"},
      {0x0301, "\\u{301}", "0301"},   // combining acute accent
      {0x200B, "\\u{200b}", "200B"},  // zero width space: a format character
      {0x00A0, "\\u{a0}", "00A0"},    // separators other than the space
      {0xE000, "\\u{e000}", "E000"},  // private use
      {0x0085, "\\u{85}", "0085"},
      {U' ', " ", "0020"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(undrawable_character_message("the overlay text of a redaction mark on page 2", c.c),
              "the standard fonts can't draw \"" + std::string(c.shown) + "\" (U+" +
                  std::string(c.code) +
                  ") in the overlay text of a redaction mark on page 2; only Western European "
                  "characters can be written there for now");
  }
}

}  // namespace
}  // namespace pdfdrell::fonts
