// The sides, widths and open state of the tools pane, the side panel and the
// rail as the saved preferences hold them: the current record under
// "side_panels", or what can be carried over from the older docking layout
// under "docking". Reading never fails; anything unusable gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ui/prefs/json_values.h"

namespace pdfdrell::ui::app {

enum class Side : std::uint8_t { Left = 0, Right = 1 };

struct SidePanelsLayout {
  float tools_width = 272;
  float side_width = 330;
  Side tools_side = Side::Left;
  Side rail_side = Side::Right;
  std::optional<bool> tools_open;
  // Only the older layout can say the side panel was closed.
  bool side_closed = false;
  friend bool operator==(const SidePanelsLayout&, const SidePanelsLayout&) = default;
};

SidePanelsLayout read_side_panel_layout(const prefs::Json& saved);

// Where a panel sits in a tree of the older docking layout.
struct LegacyPanelMatch {
  enum class Kind : std::uint8_t { Leaf, Split, SizedSplit };
  Kind kind = Kind::Leaf;
  bool alone = false;          // a leaf holding only this panel
  bool horizontal = false;     // the deciding split lies side by side
  bool in_second = false;      // the child of the deciding split holding the panel
  std::optional<double> size;  // the fixed extent of that child
};
// Trees deeper than 32 levels are not searched below that depth.
std::optional<LegacyPanelMatch> find_legacy_panel(const prefs::Json& node, std::string_view name,
                                                  std::uint32_t depth);

struct LegacyPanelPlacement {
  Side side = Side::Left;
  bool open = false;
  bool has_width = false;
  double width = 0;
};
LegacyPanelPlacement find_legacy_panel_placement(const prefs::Json& docking, std::string_view name);

}  // namespace pdfdrell::ui::app
