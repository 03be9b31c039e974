#include "engine/ui/canvas/canvas_requests.h"

#include <array>
#include <cstdint>
#include <set>

namespace pdfdrell::ui::canvas {

std::string_view field_notice_text(const FieldNotice& notice) {
  switch (notice.kind) {
    case FieldNotice::Kind::ReadOnly: return kFieldReadOnlyText;
    case FieldNotice::Kind::NoAction: return kFieldNoAction;
    case FieldNotice::Kind::FillingRefused: break;
  }
  return kFillingRefused;
}

std::string default_field_table_name(std::span<const std::string> field_names) {
  std::set<std::uint64_t> used;
  for (const std::string& name : field_names) {
    if (name.size() < 5 || !name.starts_with("Table")) continue;
    std::uint64_t n = 0;
    std::size_t digits = 0;
    bool overflow = false;
    for (std::size_t i = 5; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i, ++digits) {
      const auto d = static_cast<std::uint64_t>(name[i] - '0');
      if (n > (UINT64_MAX - d) / 10) overflow = true;
      n = n * 10 + d;
    }
    if (digits > 0 && !overflow) used.insert(n);
  }
  std::uint64_t n = 1;
  while (used.contains(n)) ++n;
  return "Table" + std::to_string(n);
}

std::uint8_t form_tool_for_command(std::string_view command) {
  static constexpr std::array<std::string_view, 10> kCommands = {
      "form.add.text",  "form.add.text_table", "form.add.checkbox", "form.add.radio",
      "form.add.combo", "form.add.list",       "form.add.button",   "form.add.image",
      "form.add.date",  "form.add.signature"};
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (command == kCommands[i]) return static_cast<std::uint8_t>(i);
  }
  return kNoFormTool;
}

}  // namespace pdfdrell::ui::canvas
