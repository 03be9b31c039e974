#include "engine/ui/canvas/small_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

TEST(SmallSettings, RadoToolIds) {
  EXPECT_EQ(fill_rado_tool_from_id("rado.fill.text"), 0);
  EXPECT_EQ(fill_rado_tool_from_id("rado.fill.initials"), 7);
  EXPECT_EQ(fill_rado_tool_from_id("rado.fill.signature"), 6);
  EXPECT_FALSE(fill_rado_tool_from_id("rado.fill.signature.change"));
  EXPECT_FALSE(fill_rado_tool_from_id("RADO.fill.text"));
  EXPECT_FALSE(fill_rado_tool_from_id(""));
}

TEST(SmallSettings, PanelLayoutRecord) {
  const auto json = panel_layout_to_json({280.5f, NAN, true, false}, true);
  EXPECT_EQ(json.dump(),
            R"({"rail_side":"left","side_width":null,"tools_open":true,"tools_side":"right",)"
            R"("tools_width":280.5,"version":1})");
  EXPECT_TRUE(panel_layout_to_json({INFINITY, 1, false, true}, false)["tools_width"].is_null());
}

TEST(SmallSettings, NewPasswordChecks) {
  struct Case {
    std::string password, confirmation;
    std::uint8_t level;
    std::optional<std::string> message;
  };
  const std::string kAscii = "This compatibility level supports only plain ASCII passwords.";
  const Case cases[] = {
      {"", "", 0, "Type a password."},
      {"", "x", 0, "Type a password."},
      {"abc", "abd", 0, "The passwords don't match."},
      {"with space", "with space", 0, std::nullopt},
      {"caf\xc3\xa9", "caf\xc3\xa9", 2, kAscii},
      {"caf\xc3\xa9", "caf\xc3\xa9", 3, std::nullopt},
      {"a\tb", "a\tb", 1, kAscii},
      {"a\nb", "a\nb", 0, kAscii},
  };
  for (const Case& c : cases) {
    PasswordDialog d;
    d.password = c.password;
    d.confirmation = c.confirmation;
    d.options[4] = c.level;
    EXPECT_EQ(check_new_password(d), c.message) << c.password;
  }
}

TEST(SmallSettings, ProtectionEditFollowsTheViewingChoice) {
  PasswordDialog d;
  d.password = "secret";
  d.open_password = "ignored";
  d.options = {1, 0, 1, 0, 2, 1};
  EXPECT_EQ(password_protection_edit(d), (PasswordProtectionEdit{"secret", std::nullopt, d.options}));
  d.for_viewing = false;
  EXPECT_EQ(password_protection_edit(d), (PasswordProtectionEdit{std::nullopt, "secret", d.options}));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
