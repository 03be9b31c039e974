// Applying the saved preferences to the application object and writing them
// back. The reader never fails: every key is checked on its own, and a value
// that does not read leaves its setting as start-up gave it.
#include <algorithm>
#include <cmath>

#include "engine/engine/dates.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/commands/command_table.h"
#include "engine/ui/commands/hub_catalogue.h"

namespace pdfdrell::ui::app {

namespace {

using prefs::Json;
using prefs::member;
using prefs::read_flag;
using prefs::read_text;

constexpr std::array<std::string_view, 5> kColumnNames = {"name", "pages", "size", "modified",
                                                          "warnings"};
constexpr std::array<float, 5> kColumnMinimumWidths = {120, 110, 60, 80, 100};
constexpr std::array<std::string_view, 3> kThemeNames = {"System", "Light", "Dark"};
constexpr std::array<std::string_view, 3> kScrollSpeedNames = {"slow", "normal", "fast"};
constexpr std::array<std::string_view, 3> kAnimationNames = {"system", "on", "off"};
constexpr std::array<std::string_view, 5> kWorkspaceNames = {"all", "read", "edit", "convert", "rado"};
constexpr std::array<std::string_view, 2> kCombineViewNames = {"grid", "list"};
constexpr std::size_t kLastViewsExamined = 100;
constexpr std::size_t kSessionFilesExamined = 64;

template <class Enum, std::size_t N>
std::optional<Enum> read_name(const Json* value, const std::array<std::string_view, N>& names) {
  const auto text = read_text(value);
  if (!text) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == *text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

template <class Enum, std::size_t N>
std::string_view name_of(Enum value, const std::array<std::string_view, N>& names) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : names[0];
}

void read_flag_into(const Json& saved, std::string_view key, bool& out) {
  if (const auto flag = read_flag(member(saved, key))) out = *flag;
}

std::string trim_ascii(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Older preferences did not store whether the hotbar was placed by the user:
// a docked or vertical bar was; a horizontal one at the old default spot
// (0.5, 0) was not, and takes today's default place and form.
void settle_hotbar_placement(prefs::Hotbar& hotbar) {
  if (hotbar.dock || hotbar.vertical) {
    hotbar.placed = true;
  } else if (hotbar.position[0] == 0.5f && hotbar.position[1] == 0.0f) {
    hotbar.position = {0, 0};
    hotbar.vertical = true;
    hotbar.full_side = false;
    hotbar.placed = false;
  } else {
    hotbar.placed = true;
  }
}

CombineColumns read_combine_columns(const Json* value) {
  CombineColumns columns;
  if (value == nullptr || !value->is_object()) return columns;
  if (const Json* order = member(*value, "order"); order && order->is_array() && order->size() == 5) {
    std::array<CombineColumn, 5> read{};
    std::array<bool, 5> seen{};
    bool good = true;
    for (std::size_t i = 0; i < 5 && good; ++i) {
      const auto column = read_name<CombineColumn>(&(*order)[i], kColumnNames);
      if (!column || seen[static_cast<std::size_t>(*column)]) {
        good = false;
        break;
      }
      seen[static_cast<std::size_t>(*column)] = true;
      read[i] = *column;
    }
    if (good) columns.order = read;
  }
  if (const Json* widths = member(*value, "widths"); widths && widths->is_array() && widths->size() == 5) {
    std::array<float, 5> read{};
    bool good = true;
    for (std::size_t i = 0; i < 5 && good; ++i) {
      const auto width = prefs::read_finite_f32(&(*widths)[i]);
      if (!width) {
        good = false;
        break;
      }
      read[i] = std::clamp(*width, kColumnMinimumWidths[i], 4000.0f);
    }
    if (good) columns.widths = read;
  }
  return columns;
}

std::optional<float> read_clamped_zoom(const Json* value, float low, float high) {
  const auto zoom = prefs::read_finite_f32(value);
  if (!zoom) return std::nullopt;
  return std::clamp(*zoom, low, high);
}

std::optional<PageLayoutDefault> read_page_layout(const Json* value) {
  const auto text = read_text(value);
  if (!text) return std::nullopt;
  std::string word = trim_ascii(*text);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto choice = parse_page_layout(word);
  if (!choice) return std::nullopt;
  return PageLayoutDefault{choice->two_pages == 1, choice->continuous};
}

std::string_view page_layout_word(const PageLayoutDefault& layout) {
  if (layout.two_pages) return layout.continuous ? "two-up" : "two-page";
  return layout.continuous ? "continuous" : "single";
}

}  // namespace

void AppState::load_preferences(std::string_view text) {
  auto parsed = prefs::parse_saved_text(text);
  if (!parsed) return;
  const Json& saved = *parsed;
  SavedSettings& s = settings_;

  if (const Json* value = member(saved, "hotbar")) {
    if (auto hotbar = prefs::read_hotbar(*value)) {
      if (!(value->is_object() && value->contains("placed"))) settle_hotbar_placement(*hotbar);
      hotbar->sanitize([](std::string_view id) { return commands::find_command(id) != nullptr; });
      s.hotbar = std::move(*hotbar);
    }
  }

  s.side_panel_layout = load_side_panel_layout(saved);
  s.docking_right = s.side_panel_layout.legacy_docking
                        ? std::nullopt
                        : [&]() -> std::optional<SidePanelKind> {
                            const auto name = read_text(member(saved, "docking_right"));
                            return name ? parse_side_panel_kind(*name) : std::nullopt;
                          }();

  s.combine_columns = read_combine_columns(member(saved, "combine_columns"));
  if (const auto view = read_name<CombineView>(member(saved, "combine_view"), kCombineViewNames)) {
    s.combine_view = *view;
  }
  if (const auto zoom = read_clamped_zoom(member(saved, "combine_zoom"), 0.6f, 5.0f)) s.combine_zoom = *zoom;
  if (const auto zoom = read_clamped_zoom(member(saved, "organize_zoom"), 0.5f, 3.0f)) s.organize_zoom = *zoom;

  if (const Json* recent = member(saved, "recent"); recent && recent->is_array()) {
    std::vector<prefs::RecentFile> files;
    bool good = true;
    for (const Json& element : *recent) {
      auto file = prefs::read_recent_file(element);
      if (!file) {
        good = false;
        break;
      }
      files.push_back(std::move(*file));
    }
    if (good) {
      s.recent_paths.clear();
      for (const auto& file : files) s.recent_paths.push_back(file.path);
      s.recent = std::move(files);
    }
  }
  if (const auto limit = prefs::read_whole(member(saved, "recent_limit"))) {
    s.recent_limit = std::min<std::uint64_t>(*limit, kMaxRecentLimit);
  }
  if (s.recent.size() > s.recent_limit) s.recent.resize(static_cast<std::size_t>(s.recent_limit));

  read_flag_into(saved, "reopen_last_session", s.reopen_last_session);
  read_flag_into(saved, "restore_last_view", s.restore_last_view);

  if (const Json* views = member(saved, "last_views"); views && views->is_array()) {
    std::vector<prefs::LastView> read;
    std::size_t at = 0;
    std::size_t remaining = kLastViewsExamined;
    while (auto view = prefs::next_record<prefs::LastView>(*views, at, remaining, prefs::read_last_view)) {
      read.push_back(std::move(*view));
    }
    s.last_views = std::move(read);
  }

  {
    prefs::LastSession session;
    if (const Json* last = member(saved, "last_session")) {
      if (const Json* files = member(*last, "files"); files && files->is_array()) {
        std::size_t at = 0;
        std::size_t remaining = kSessionFilesExamined;
        while (auto file =
                   prefs::next_record<prefs::SessionFile>(*files, at, remaining, prefs::read_session_file)) {
          session.files.push_back(std::move(*file));
        }
      }
      session.active = read_text(member(*last, "active"));
    }
    s.last_session = std::move(session);
  }

  read_flag_into(saved, "system_title_bar", s.system_title_bar);
  read_flag_into(saved, "reload_changed_files", s.reload_changed_files);
  read_flag_into(saved, "update_check_at_start", s.update_check_at_start);

  if (const auto server = read_text(member(saved, "quibsign_server"))) {
    if (!server->empty() && s.quibsign_server.empty()) {
      s.quibsign_server = prefs::first_characters(*server, 300);
    }
  }

  read_flag_into(saved, "show_secured_notice", s.show_secured_notice);
  read_flag_into(saved, "text_links", s.text_links);

  if (const Json* folders = member(saved, "pinned_folders"); folders && folders->is_array()) {
    std::vector<std::string> pinned;
    for (const Json& element : *folders) {
      if (pinned.size() >= kMaxPinnedFolders) break;
      const auto text = read_text(&element);
      if (!text) continue;
      auto folder = normalize_pinned_folder(*text);
      if (!folder || std::find(pinned.begin(), pinned.end(), *folder) != pinned.end()) continue;
      pinned.push_back(std::move(*folder));
    }
    s.pinned_folders = std::move(pinned);
    s.pinned_folder_listing.clear();
    s.pinned_folder_files.clear();
    s.pinned_folders_collapsed.clear();
    s.pinned_folders_changed = true;
  }
  if (const Json* collapsed = member(saved, "pinned_folders_collapsed"); collapsed && collapsed->is_array()) {
    s.pinned_folders_collapsed.clear();
    for (const Json& element : *collapsed) {
      auto text = read_text(&element);
      if (!text) continue;
      const auto& pinned = s.pinned_folders;
      const auto& list = s.pinned_folders_collapsed;
      if (std::find(pinned.begin(), pinned.end(), *text) == pinned.end()) continue;
      if (std::find(list.begin(), list.end(), *text) != list.end()) continue;
      s.pinned_folders_collapsed.push_back(std::move(*text));
    }
  }
  if (const Json* tools = member(saved, "pinned_tools"); tools && tools->is_array()) {
    std::vector<std::string> pinned;
    for (const Json& element : *tools) {
      auto id = read_text(&element);
      if (!id || commands::hub_tool_by_id(*id) == nullptr) continue;
      if (std::find(pinned.begin(), pinned.end(), *id) != pinned.end()) continue;
      pinned.push_back(std::move(*id));
    }
    s.pinned_tools = std::move(pinned);
  }

  if (const auto theme = read_name<Theme>(member(saved, "theme"), kThemeNames)) set_theme(*theme);
  if (const auto speed = read_name<ScrollSpeed>(member(saved, "scroll_speed"), kScrollSpeedNames)) {
    s.scroll_speed = *speed;
  }
  read_flag_into(saved, "invert_middle_drag", s.invert_middle_drag);
  if (const auto effects = read_name<AnimationEffects>(member(saved, "animation_effects"), kAnimationNames)) {
    s.animation_effects = *effects;
  }
  if (const auto mode = read_name<Workspace>(member(saved, "default_mode"), kWorkspaceNames)) {
    default_mode_ = *mode;
  }
  if (const auto layout = read_page_layout(member(saved, "default_layout"))) s.default_layout = *layout;

  load_view_and_tool_preferences(saved);

  if (const Json* reading = member(saved, "reading_colors"); reading == nullptr || reading->is_null()) {
    s.reading_colors.reset();
  } else if (const Json* params = member(*reading, "params")) {
    if (auto read = prefs::read_reading_params(*params)) s.reading_colors = *read;
  }

  {
    const auto scale = prefs::read_finite_f32(member(saved, "ui_scale"));
    ui_scale_ = scale && *scale >= 0.5f && *scale <= 3.0f ? scale : std::nullopt;
  }

  if (const auto pattern = read_text(member(saved, "date_format"))) {
    (void)engine_.set_date_format(*pattern);
  }
  if (const auto language = read_text(member(saved, "date_language"))) {
    (void)engine_.set_date_language(std::string_view(*language));
  }

  if (const auto author = read_text(member(saved, "author"))) {
    const std::string trimmed = trim_ascii(*author);
    if (!trimmed.empty()) s.comment_settings.author = prefs::first_characters(trimmed, 200);
  }
  read_flag_into(saved, "hide_empty_highlight_hover", s.comment_settings.hide_empty_highlight_hover);
  read_flag_into(saved, "comment_tool_pinned", s.comment_settings.comment_tool_pinned);

  if (const Json* styles = member(saved, "comment_styles"); styles && styles->is_array()) {
    for (const Json& element : *styles) {
      if (!element.is_object()) continue;
      const auto tool = read_text(member(element, "tool"));
      if (!tool) continue;
      const auto index = prefs::comment_tool_index(*tool);
      if (!index) continue;
      prefs::update_comment_style(s.comment_settings.styles[*index], *tool, element);
    }
  }
  if (const Json* sizes = member(saved, "comment_font_sizes"); sizes && sizes->is_array()) {
    for (const Json& element : *sizes) {
      const auto tool = read_text(member(element, "tool"));
      const auto size = prefs::read_finite_f64(member(element, "font_size"));
      if (!tool || !size) continue;
      if (float* target = s.comment_settings.font_size(*tool)) {
        *target = static_cast<float>(std::clamp(*size, 1.0, 400.0));
      }
    }
  }

  load_signing_and_script_preferences(saved);
  // The keys read by features still to come are written back as they came.
  if (saved.is_object()) saved_preferences_ = std::move(*parsed);
}

void AppState::load_view_and_tool_preferences(const prefs::Json& saved) {
  // The view, printing, form-filling and OCR settings are read by those
  // features; until they exist their keys travel through saved_preferences_.
  read_flag_into(saved, "highlight_fields", settings_.highlight_fields);
  read_flag_into(saved, "flatten_fill_rado", settings_.flatten_fill_rado);
}

void AppState::load_signing_and_script_preferences(const prefs::Json&) {
  // Likewise the signing and script settings.
}

std::string AppState::preferences_text() const {
  Json out = saved_preferences_ ? *saved_preferences_ : Json::object();
  const SavedSettings& s = settings_;
  out["hotbar"] = prefs::hotbar_json(s.hotbar);
  {
    Json panels = Json::object();
    panels["tools_width"] = s.side_panel_layout.tools_width;
    panels["side_width"] = s.side_panel_layout.side_width;
    panels["tools_open"] = s.side_panel_layout.tools_open;
    panels["side_open"] = s.side_panel_layout.side_open;
    if (s.side_panel_layout.docking) panels["docking"] = *s.side_panel_layout.docking;
    out["side_panels"] = std::move(panels);
  }
  out["docking_right"] = s.docking_right ? Json(side_panel_kind_name(*s.docking_right)) : Json(nullptr);
  {
    Json order = Json::array();
    for (const CombineColumn column : s.combine_columns.order) order.push_back(name_of(column, kColumnNames));
    Json columns{{"order", std::move(order)}};
    columns["widths"] = s.combine_columns.widths ? Json(*s.combine_columns.widths) : Json(nullptr);
    out["combine_columns"] = std::move(columns);
  }
  out["combine_view"] = name_of(s.combine_view, kCombineViewNames);
  out["combine_zoom"] = s.combine_zoom;
  out["organize_zoom"] = s.organize_zoom;
  {
    Json recent = Json::array();
    for (const auto& file : s.recent) recent.push_back(prefs::recent_file_json(file));
    out["recent"] = std::move(recent);
  }
  out["recent_limit"] = s.recent_limit;
  out["reopen_last_session"] = s.reopen_last_session;
  out["restore_last_view"] = s.restore_last_view;
  {
    Json views = Json::array();
    for (const auto& view : s.last_views) views.push_back(prefs::last_view_json(view));
    out["last_views"] = std::move(views);
  }
  out["last_session"] = prefs::last_session_json(s.last_session);
  out["system_title_bar"] = s.system_title_bar;
  out["reload_changed_files"] = s.reload_changed_files;
  out["update_check_at_start"] = s.update_check_at_start;
  out["quibsign_server"] = s.quibsign_server;
  out["show_secured_notice"] = s.show_secured_notice;
  out["highlight_fields"] = s.highlight_fields;
  out["flatten_fill_rado"] = s.flatten_fill_rado;
  out["text_links"] = s.text_links;
  out["pinned_folders"] = s.pinned_folders;
  out["pinned_folders_collapsed"] = s.pinned_folders_collapsed;
  out["pinned_tools"] = s.pinned_tools;
  out["theme"] = name_of(theme_, kThemeNames);
  out["scroll_speed"] = name_of(s.scroll_speed, kScrollSpeedNames);
  out["invert_middle_drag"] = s.invert_middle_drag;
  out["animation_effects"] = name_of(s.animation_effects, kAnimationNames);
  out["default_mode"] = name_of(default_mode_, kWorkspaceNames);
  out["default_layout"] = page_layout_word(s.default_layout);
  out["reading_colors"] =
      s.reading_colors ? Json{{"params", prefs::reading_params_json(*s.reading_colors)}} : Json(nullptr);
  out["ui_scale"] = ui_scale_ ? Json(*ui_scale_) : Json(nullptr);
  out["date_format"] = engine_.date_format() ? Json(*engine_.date_format()) : Json(engine::kDefaultDateFormat);
  out["date_language"] = engine_.date_language() ? Json(*engine_.date_language()) : Json(nullptr);
  out["author"] = s.comment_settings.author;
  out["hide_empty_highlight_hover"] = s.comment_settings.hide_empty_highlight_hover;
  out["comment_tool_pinned"] = s.comment_settings.comment_tool_pinned;
  {
    Json styles = Json::array();
    for (std::size_t i = 0; i < prefs::kCommentToolIds.size(); ++i) {
      styles.push_back(prefs::comment_style_json(prefs::kCommentToolIds[i], s.comment_settings.styles[i]));
    }
    out["comment_styles"] = std::move(styles);
    Json sizes = Json::array();
    for (std::size_t i = 0; i < prefs::kTextCommentToolIds.size(); ++i) {
      sizes.push_back(Json{{"tool", prefs::kTextCommentToolIds[i]},
                           {"font_size", s.comment_settings.font_sizes[i]}});
    }
    out["comment_font_sizes"] = std::move(sizes);
  }
  // Text from the user may hold anything; replacing stops a bad byte from
  // throwing out of the writer.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Expected<std::string, std::string> AppState::format_today(std::optional<std::string_view> pattern) const {
  // Month and day names follow the date language, else the UI's language,
  // which is English until translations are installed.
  std::string language = engine_.date_language() ? *engine_.date_language() : std::string("en");
  return engine::format_today(engine_, pattern, language);
}

void AppState::set_theme(Theme theme) {
  theme_ = theme;
  // The window system reports no theme of its own here, so System reads as light.
  dark_mode_ = theme == Theme::Dark;
  // The next frame applies the palette of the new theme.
  applied_dark_.reset();
}

}  // namespace pdfdrell::ui::app
