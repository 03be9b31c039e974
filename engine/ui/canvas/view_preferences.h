// Two rows of the preferences dialog: "Default zoom", the zoom documents open
// at, and "Units", the measuring unit of page sizes and margins. Both join
// the dialog's settings search: matches are counted and the first matching
// row is scrolled into view once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/canvas/row_widgets.h"

namespace pdfdrell::ui::canvas {

struct SettingsSearch {
  std::string text;
  std::uint64_t matches = 0;  // found so far in this frame
  bool scroll_to_first_match = false;
  bool scrolled = false;
};

// Non-overlapping occurrences of the query in the text, ASCII case ignored;
// 0 for an empty query.
std::uint64_t settings_search_matches(std::string_view text, std::string_view query);

struct SettingsRowColours {
  toolkit::Color32 label = toolkit::Color32::rgb(30, 30, 34);
  toolkit::Color32 outline = toolkit::Color32::rgb(218, 218, 222);
  toolkit::Color32 fill = toolkit::Color32::rgb(246, 246, 248);
};

// Default-zoom modes: 0 fit to width, 1 zoom to page level, 3 custom.
struct DefaultZoomSetting {
  std::uint8_t mode = 0;
  float custom_zoom = 1;  // 1.0 is 100 %
  bool view_defaults_changed = false;
  bool custom_zoom_changed = false;
};

void draw_default_zoom_row(RowWidgets& ui, SettingsSearch& search, const SettingsRowColours& colours,
                           DefaultZoomSetting& zoom);

// Units: 0 inches, 1 millimetres, 2 centimetres, 3 points.
void draw_units_row(RowWidgets& ui, SettingsSearch& search, const SettingsRowColours& colours,
                    std::uint8_t& unit);

}  // namespace pdfdrell::ui::canvas
