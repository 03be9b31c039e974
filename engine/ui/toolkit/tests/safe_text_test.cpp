#include "engine/ui/toolkit/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pdfdrell::ui::toolkit {
namespace {

TEST(SafeDisplayText, LeavesOutControlsAndDirectionChanges) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain name.pdf", "plain name.pdf"},
      {"a\tb\nc\rd", "abcd"},
      {"x\x7fy\xc2\x85z", "xyz"},                          // DEL and NEL
      {"invoice\xe2\x80\xae" "fdp.exe", "invoicefdp.exe"},    // right-to-left override
      {"\xe2\x80\x8e" "L\xe2\x80\x8f" "R\xd8\x9c", "LR"},         // LRM, RLM, ALM
      {"\xe2\x81\xa6i\xe2\x81\xa9", "i"},                   // isolates
      {"one\xe2\x80\xa8two\xe2\x80\xa9", "onetwo"},         // line and paragraph separators
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
      {"bad\xff", "bad\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_display_text(c.in), c.out) << c.in;
}

TEST(SafeDisplayText, KeepsAtMostTheLimitInCharactersNotBytes) {
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += "\xc3\xa9";  // two bytes each
  const std::string cut = safe_display_text(long_name);
  EXPECT_EQ(cut.size(), 2 * kSafeNameCharacters);
  // Hidden characters do not count towards the limit.
  std::string padded(300, '\x01');
  padded += "abc";
  EXPECT_EQ(safe_display_text(padded, 2), "ab");
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
