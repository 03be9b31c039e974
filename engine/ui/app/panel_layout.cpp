#include "engine/ui/app/panel_layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pdfdrell::ui::app {
namespace {

using prefs::Json;
using prefs::member;

constexpr std::uint32_t kMaxDockDepth = 33;

std::optional<Side> read_side(const Json* value) {
  const auto text = prefs::read_text(value);
  if (!text) return std::nullopt;
  if (*text == "left") return Side::Left;
  if (*text == "right") return Side::Right;
  return std::nullopt;
}

float clamp_width(std::optional<double> width, float low, float high, float fallback) {
  if (!width || !std::isfinite(*width)) return fallback;
  return static_cast<float>(std::clamp(*width, static_cast<double>(low), static_cast<double>(high)));
}

// The fixed extent of one child of a split: "FixedFirst" or "FixedSecond" of "size".
std::optional<double> fixed_size(const Json* size, bool second) {
  if (size == nullptr) return std::nullopt;
  return prefs::read_number(member(*size, second ? "FixedSecond" : "FixedFirst"));
}

}  // namespace

std::optional<LegacyPanelMatch> find_legacy_panel(const Json& node, std::string_view name,
                                                  std::uint32_t depth) {
  if (depth >= kMaxDockDepth || !node.is_object()) return std::nullopt;
  std::vector<std::string> names;
  bool leaf = false;
  if (const Json* tabs = member(node, "Tabs")) {
    leaf = true;
    if (const Json* panels = member(*tabs, "panels"); panels && panels->is_array()) {
      for (const Json& panel : *panels) {
        if (panel.is_string()) names.push_back(panel.get<std::string>());
      }
    }
  } else if (const Json* stack = member(node, "Stack")) {
    leaf = true;
    if (const Json* entries = member(*stack, "entries"); entries && entries->is_array()) {
      for (const Json& entry : *entries) {
        if (auto panel = prefs::read_text(member(entry, "panel"))) names.push_back(std::move(*panel));
      }
    }
  }
  if (leaf) {
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    LegacyPanelMatch match;
    match.alone = std::all_of(names.begin(), names.end(), [&](const std::string& n) { return n == name; });
    return match;
  }
  const Json* split = member(node, "Split");
  if (split == nullptr) return std::nullopt;
  bool second = false;
  std::optional<LegacyPanelMatch> found;
  if (const Json* first = member(*split, "first")) found = find_legacy_panel(*first, name, depth + 1);
  if (!found) {
    if (const Json* other = member(*split, "second")) {
      found = find_legacy_panel(*other, name, depth + 1);
      second = found.has_value();
    }
  }
  if (!found) return std::nullopt;
  if (found->kind != LegacyPanelMatch::Kind::Leaf || !found->alone) return found;
  LegacyPanelMatch decided;
  decided.alone = true;
  decided.horizontal = prefs::read_text(member(*split, "axis")) == std::optional<std::string>("Horizontal");
  decided.in_second = second;
  decided.size = fixed_size(member(*split, "size"), second);
  decided.kind = decided.size ? LegacyPanelMatch::Kind::SizedSplit : LegacyPanelMatch::Kind::Split;
  return decided;
}

LegacyPanelPlacement find_legacy_panel_placement(const Json& docking, std::string_view name) {
  LegacyPanelPlacement placement;
  const Json* layout = member(docking, "layout");
  if (layout != nullptr) {
    if (const Json* root = member(*layout, "root")) {
      if (const auto found = find_legacy_panel(*root, name, 0)) {
        placement.open = true;
        if (found->kind != LegacyPanelMatch::Kind::Leaf && found->horizontal) {
          placement.side = found->in_second ? Side::Right : Side::Left;
          if (found->size) {
            placement.has_width = true;
            placement.width = *found->size;
          }
        }
        return placement;
      }
    }
    if (const Json* floating = member(*layout, "floating"); floating && floating->is_array()) {
      for (const Json& window : *floating) {
        const Json* panels = member(window, "panels");
        if (panels == nullptr || !panels->is_array()) continue;
        for (const Json& panel : *panels) {
          if (panel.is_string() && panel.get_ref<const std::string&>() == name) {
            placement.open = true;
            return placement;
          }
        }
      }
    }
  }
  if (const Json* hidden = member(docking, "hidden"); hidden && hidden->is_array()) {
    for (const Json& entry : *hidden) {
      if (!entry.is_array() || entry.size() < 2) continue;
      if (!entry[0].is_string() || entry[0].get_ref<const std::string&>() != name) continue;
      const Json& details = entry[1];
      const auto split = [&]() -> std::optional<std::string> {
        const Json* where = member(details, "placement");
        return where ? prefs::read_text(member(*where, "Split")) : std::nullopt;
      }();
      if (split == std::optional<std::string>("Right") || split == std::optional<std::string>("Left")) {
        const bool right = *split == "Right";
        placement.side = right ? Side::Right : Side::Left;
        if (const auto width = fixed_size(member(details, "size"), right)) {
          placement.has_width = true;
          placement.width = *width;
        }
      }
      return placement;
    }
  }
  return placement;
}

SidePanelsLayout read_side_panel_layout(const Json& saved) {
  SidePanelsLayout layout;
  if (!saved.is_object()) return layout;
  if (const Json* panels = member(saved, "side_panels")) {
    const Json* version = member(*panels, "version");
    if (version == nullptr || !version->is_number_unsigned() || version->get<std::uint64_t>() != 1) {
      return layout;
    }
    layout.tools_side = read_side(member(*panels, "tools_side")).value_or(Side::Left);
    layout.rail_side = read_side(member(*panels, "rail_side")).value_or(Side::Right);
    layout.tools_width = clamp_width(prefs::read_number(member(*panels, "tools_width")), 273, 520, 272);
    layout.side_width = clamp_width(prefs::read_number(member(*panels, "side_width")), 260, 520, 330);
    layout.tools_open = prefs::read_flag(member(*panels, "tools_open"));
    return layout;
  }
  const Json* docking = member(saved, "docking");
  if (docking == nullptr || !docking->is_object()) return layout;
  const Json* tree = member(*docking, "layout");
  if (tree == nullptr || !tree->is_object()) return layout;
  const Json* root = member(*tree, "root");
  if (root == nullptr || !find_legacy_panel(*root, "canvas", 0)) return layout;

  const LegacyPanelPlacement tools = find_legacy_panel_placement(*docking, "tools");
  const LegacyPanelPlacement side = find_legacy_panel_placement(*docking, "inspector");
  layout.tools_width =
      clamp_width(tools.has_width ? std::optional<double>(tools.width) : std::nullopt, 273, 520, 272);
  layout.side_width =
      clamp_width(side.has_width ? std::optional<double>(side.width) : std::nullopt, 260, 520, 330);
  layout.tools_side = tools.side;
  layout.rail_side = Side::Right;
  layout.tools_open = tools.open;
  layout.side_closed = !side.open;
  if (const auto left_open = prefs::read_flag(member(saved, "docking_left_open"))) layout.tools_open = *left_open;
  return layout;
}

}  // namespace pdfdrell::ui::app
