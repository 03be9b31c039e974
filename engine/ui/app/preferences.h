// The settings of the window that the saved preferences carry, with their
// initial values, and the readers of the parts of the saved object that belong
// to the frame (side panels, pinned folders).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/reading.h"
#include "engine/ui/app/panel_layout.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/prefs/comment_settings.h"
#include "engine/ui/prefs/records.h"

namespace pdfdrell::ui::app {

enum class ScrollSpeed : std::uint8_t { Slow = 0, Normal = 1, Fast = 2 };
enum class AnimationEffects : std::uint8_t { System = 0, On = 1, Off = 2 };
enum class CombineView : std::uint8_t { Grid = 0, List = 1 };
enum class CombineColumn : std::uint8_t { Name = 0, Pages = 1, Size = 2, Modified = 3, Warnings = 4 };
enum class SidePanelKind : std::uint8_t {
  Comments = 0, Bookmarks = 1, Pages = 2, Fields = 3, Layers = 4, Attachments = 5,
  Signatures = 6, QuibRado = 7, Accessibility = 8, Tags = 9, Search = 10, Compare = 11,
};
std::optional<SidePanelKind> parse_side_panel_kind(std::string_view name);
std::string_view side_panel_kind_name(SidePanelKind kind);

struct CombineColumns {
  std::array<CombineColumn, 5> order{CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size,
                                     CombineColumn::Modified, CombineColumn::Warnings};
  std::optional<std::array<float, 5>> widths;
  friend bool operator==(const CombineColumns&, const CombineColumns&) = default;
};

struct SidePanelLayout {
  float tools_width = 272;
  float side_width = 330;
  bool tools_open = true;
  bool side_open = false;
  // The docking of the panels as saved; kept whole for the panels to read.
  std::optional<prefs::Json> docking;
  // An older docking layout left the side panel closed; the separate
  // right-docking key is then stale.
  bool legacy_docking = false;
  Side tools_side = Side::Left;
  Side rail_side = Side::Right;
};
// Reads `side_panels` (widths, open flags, docking) and the legacy `docking`
// layout of the whole saved object; every missing or malformed part gives its default.
SidePanelLayout load_side_panel_layout(const prefs::Json& saved);

// Trimmed; refused when empty, over 4096 characters, holding a NUL or not
// absolute; trailing separators removed except the root's.
std::optional<std::string> normalize_pinned_folder(std::string_view text);

struct PageLayoutDefault {
  bool two_pages = false;
  bool continuous = true;
  friend bool operator==(const PageLayoutDefault&, const PageLayoutDefault&) = default;
};

// What the preferences set in the application object beside its theme and scale.
struct SavedSettings {
  ScrollSpeed scroll_speed = ScrollSpeed::Normal;
  AnimationEffects animation_effects = AnimationEffects::System;
  bool invert_middle_drag = false;
  bool system_title_bar = false;

  PageLayoutDefault default_layout;
  std::optional<render::ReadingParams> reading_colors;
  bool text_links = true;
  bool show_secured_notice = true;
  bool reload_changed_files = true;
  // Form fields are highlighted; placed Duze & Dido signatures are flattened at once.
  bool highlight_fields = false;
  bool flatten_fill_rado = false;

  std::vector<prefs::RecentFile> recent;
  std::vector<std::string> recent_paths;
  std::uint64_t recent_limit = 12;
  std::vector<std::string> pinned_folders;
  std::vector<std::string> pinned_folders_collapsed;
  // The listings of the pinned folders, filled by the home page.
  std::vector<std::string> pinned_folder_listing;
  std::vector<std::string> pinned_folder_files;
  bool pinned_folders_changed = false;
  std::vector<std::string> pinned_tools;
  bool reopen_last_session = false;
  bool restore_last_view = true;
  std::vector<prefs::LastView> last_views;
  prefs::LastSession last_session;

  prefs::Hotbar hotbar;
  SidePanelLayout side_panel_layout;
  std::optional<SidePanelKind> docking_right;

  CombineColumns combine_columns;
  CombineView combine_view = CombineView::Grid;
  float combine_zoom = 1;
  float organize_zoom = 1;

  prefs::CommentToolSettings comment_settings;
  // The signing service's address; the environment's takes precedence.
  std::string quibsign_server;
  bool update_check_at_start = false;

  // The initial values, with the author and the signing address from the environment.
  static SavedSettings from_environment();
};

inline constexpr std::size_t kMaxRecentLimit = 50;
inline constexpr std::size_t kMaxPinnedFolders = 8;

}  // namespace pdfdrell::ui::app
