// The parts of the saved preferences that belong to the frame itself: the
// side-panel layout, pinned folders and the names of panel kinds.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/base/utf8.h"
#include "engine/ui/app/preferences.h"

namespace pdfdrell::ui::app {

namespace {

constexpr std::array<std::string_view, 12> kSidePanelNames = {
    "Comments", "Bookmarks", "Pages", "Fields", "Layers",  "Attachments",
    "Signatures", "QuibRado", "Accessibility", "Tags", "Search", "Compare"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// POSIX roots, drive roots ("C:\"), shares ("\\server\share") and verbatim
// paths ("\\?\..."): the forms a saved folder from either system can take.
bool is_absolute_folder(std::string_view path) {
  if (path.starts_with('/') && !path.starts_with("//")) return true;
  if (has_drive(path)) return path.size() >= 3 && is_separator(path[2]);
  if (path.starts_with("\\\\?\\")) return path.size() > 4;
  if (path.size() > 2 && is_separator(path[0]) && is_separator(path[1])) {
    const std::string_view rest = path.substr(2);
    const auto server_end = rest.find_first_of("\\/");
    return server_end != std::string_view::npos && server_end > 0 && server_end + 1 < rest.size();
  }
  return false;
}

}  // namespace

std::optional<SidePanelKind> parse_side_panel_kind(std::string_view name) {
  for (std::size_t i = 0; i < kSidePanelNames.size(); ++i) {
    if (kSidePanelNames[i] == name) return static_cast<SidePanelKind>(i);
  }
  return std::nullopt;
}

std::string_view side_panel_kind_name(SidePanelKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kSidePanelNames.size() ? kSidePanelNames[index] : kSidePanelNames[0];
}

SidePanelLayout load_side_panel_layout(const prefs::Json& saved) {
  SidePanelLayout layout;
  const SidePanelsLayout read = read_side_panel_layout(saved);
  layout.tools_width = read.tools_width;
  layout.side_width = read.side_width;
  layout.tools_side = read.tools_side;
  layout.rail_side = read.rail_side;
  if (read.tools_open) layout.tools_open = *read.tools_open;
  layout.legacy_docking = read.side_closed;
  if (const prefs::Json* panels = prefs::member(saved, "side_panels")) {
    if (const auto open = prefs::read_flag(prefs::member(*panels, "side_open"))) layout.side_open = *open;
    if (const prefs::Json* docking = prefs::member(*panels, "docking"); docking && docking->is_object()) {
      layout.docking = *docking;
    }
  }
  return layout;
}

std::optional<std::string> normalize_pinned_folder(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (text.empty() || character_count(text) > 4096 || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string path(text);
  while (path.size() > 1 && is_separator(path.back())) {
    // The separator of a root stays: "C:\" and "/".
    if (path.size() == 3 && has_drive(path)) break;
    path.pop_back();
  }
  if (path.size() == 1 && path[0] == '\\') return std::nullopt;
  if (!is_absolute_folder(path)) return std::nullopt;
  return path;
}

SavedSettings SavedSettings::from_environment() {
  SavedSettings settings;
  settings.comment_settings.author = prefs::CommentToolSettings::author_from_environment();
  if (const char* server = std::getenv("QUIBSIGN_SERVER")) {
    if (is_valid_utf8(server)) settings.quibsign_server = server;
  }
  return settings;
}

}  // namespace pdfdrell::ui::app
