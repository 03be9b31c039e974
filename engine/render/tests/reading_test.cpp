#include "engine/render/reading.h"

#include <gtest/gtest.h>

namespace pdfdrell::render {
namespace {

TEST(ReadingModes, ParseAndName) {
  struct Case {
    std::string_view mode;
    std::optional<std::string_view> text, background;
    std::optional<bool> only_black, line_art;
    std::string result;  // the mode name afterwards, or the error text
  };
  const Case cases[] = {
      {"off", "#123456", "#654321", true, false, "off"},
      {"Off", {}, {}, {}, {},
       "unknown mode Off; expected one of: off, black-on-white, white-on-black, yellow-on-black, "
       "green-on-black, custom"},
      {"white-on-black", "#ff0000", {}, {}, {}, "white-on-black"},
      {"white-on-black", {}, {}, {}, false, "custom"},
      {"yellow-on-black", {}, {}, true, {}, "custom"},
      {"custom", "#000000", "#FFFFFF", {}, {}, "black-on-white"},
      {"custom", "#00ff00", "#000000", {}, {}, "green-on-black"},
      {"custom", {}, {}, {}, {}, "custom needs text and background as #rrggbb"},
      {"custom", {}, "#000000", {}, {}, "custom needs text as #rrggbb"},
      {"custom", "#000000", {}, {}, {}, "custom needs background as #rrggbb"},
      {"custom", "#00ff0", "#zzzzzz", {}, {},
       "invalid text colour #00ff0; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"custom", "#00ff00", "000000x", {}, {},
       "invalid background colour 000000x; expected #rrggbb (six hex digits, e.g. #00ff00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.result);
    auto parsed = parse_reading_mode(c.mode, c.text, c.background, c.only_black, c.line_art);
    EXPECT_EQ(parsed ? std::string(reading_mode_name(*parsed)) : parsed.error(), c.result);
  }
}

TEST(ReadingModes, PresetFlagsAndColourTexts) {
  auto p = parse_reading_mode("green-on-black", {}, {}, {}, {});
  ASSERT_TRUE(p && *p);
  EXPECT_FALSE((*p)->only_black);
  EXPECT_TRUE((*p)->line_art);
  EXPECT_EQ(reading_text_colour(*p), "#00ff00");
  EXPECT_EQ(reading_background_colour(*p), "#000000");
  const std::optional<ReadingParams> custom = ReadingParams{{10, 171, 255}, {1, 2, 3}, false, true};
  EXPECT_EQ(reading_text_colour(custom), "#0aabff");
  EXPECT_EQ(reading_text_colour(std::nullopt), std::nullopt);
  EXPECT_EQ(reading_mode_name(std::nullopt), "off");
}

}  // namespace
}  // namespace pdfdrell::render
