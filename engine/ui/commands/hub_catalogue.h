// The tool hub's catalogue: categories of tool groups. A tool's id is usually
// a command id; the tools still to come are listed with their milestone.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pdfdrell::ui::commands {

enum class HubToolStatus : std::uint8_t { Available = 0, Planned = 1, NeedsAiProvider = 2 };

struct HubTool {
  HubToolStatus status = HubToolStatus::Available;
  std::string_view milestone;  // for planned tools
  std::string_view label;
  std::string_view icon;
  std::string_view id;
};

struct HubGroup {
  std::string_view label;
  std::span<const HubTool> tools;
};

struct HubCategory {
  std::string_view label;
  std::span<const HubGroup> groups;
};

std::span<const HubCategory> hub_catalogue();
// The first tool with the id, in catalogue order; null when unknown.
const HubTool* hub_tool_by_id(std::string_view id);

}  // namespace pdfdrell::ui::commands
