#include "engine/ui/canvas/small_settings.h"

#include <cmath>

namespace pdfdrell::ui::canvas {

std::optional<std::uint8_t> fill_rado_tool_from_id(std::string_view id) {
  constexpr std::string_view kIds[] = {"rado.fill.text",  "rado.fill.check", "rado.fill.cross",
                                       "rado.fill.dot",   "rado.fill.line",  "rado.fill.date",
                                       "rado.fill.signature", "rado.fill.initials"};
  for (std::uint8_t i = 0; i < std::size(kIds); ++i) {
    if (kIds[i] == id) return i;
  }
  return std::nullopt;
}

nlohmann::json panel_layout_to_json(const PanelLayout& layout, bool tools_open) {
  const auto width = [](float w) -> nlohmann::json {
    if (!std::isfinite(w)) return nullptr;
    return static_cast<double>(w);
  };
  nlohmann::json out = nlohmann::json::object();
  out["version"] = 1;
  out["tools_side"] = layout.tools_right ? "right" : "left";
  out["rail_side"] = layout.rail_right ? "right" : "left";
  out["tools_open"] = tools_open;
  out["tools_width"] = width(layout.tools_width);
  out["side_width"] = width(layout.side_width);
  return out;
}

std::optional<std::string> check_new_password(const PasswordDialog& dialog) {
  if (dialog.password.empty()) return std::string("Type a password.");
  if (dialog.password != dialog.confirmation) return std::string("The passwords don't match.");
  if (dialog.compatibility() == 3) return std::nullopt;
  for (char c : dialog.password) {
    const auto u = static_cast<unsigned char>(c);
    // Any byte of a multi-byte character is past 0x7e as well.
    if (u < 0x20 || u > 0x7e) {
      return std::string("This compatibility level supports only plain ASCII passwords.");
    }
  }
  return std::nullopt;
}

PasswordProtectionEdit password_protection_edit(const PasswordDialog& dialog) {
  PasswordProtectionEdit edit;
  if (dialog.for_viewing) {
    edit.open_password = dialog.password;
  } else {
    edit.permissions_password = dialog.password;
  }
  edit.options = dialog.options;
  return edit;
}

}  // namespace pdfdrell::ui::canvas
