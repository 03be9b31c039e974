// Small canvas-side settings: the Duze & Dido tool kinds by command id, the
// panel layout record saved with the preferences, and the checks of the
// "Protect Using Password" dialog.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pdfdrell::ui::canvas {

// "rado.fill.text" 0 ... "rado.fill.initials" 7, compared exactly.
std::optional<std::uint8_t> fill_rado_tool_from_id(std::string_view id);

struct PanelLayout {
  float tools_width = 0;
  float side_width = 0;
  bool tools_right = false;
  bool rail_right = false;
};
nlohmann::json panel_layout_to_json(const PanelLayout& layout, bool tools_open);

struct PasswordDialog {
  std::string password;
  std::string confirmation;
  std::optional<std::string> open_password;         // kept by the dialog
  std::optional<std::string> permissions_password;  // kept by the dialog
  // Four switches, the compatibility level, one more switch.
  std::array<std::uint8_t, 6> options{};
  bool for_viewing = true;
  std::uint8_t compatibility() const { return options[4]; }
};

struct PasswordProtectionEdit {
  std::optional<std::string> open_password;
  std::optional<std::string> permissions_password;
  std::array<std::uint8_t, 6> options{};
  friend bool operator==(const PasswordProtectionEdit&, const PasswordProtectionEdit&) = default;
};

// Nothing when the entries can be used, else the message to show.
std::optional<std::string> check_new_password(const PasswordDialog& dialog);
PasswordProtectionEdit password_protection_edit(const PasswordDialog& dialog);

}  // namespace pdfdrell::ui::canvas
