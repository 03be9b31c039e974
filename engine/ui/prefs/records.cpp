#include "engine/ui/prefs/records.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::prefs {

namespace {

std::optional<std::array<float, 2>> read_position(const Json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  const auto x = read_number(&value[0]);
  const auto y = read_number(&value[1]);
  if (!x || !y) return std::nullopt;
  return std::array<float, 2>{narrow_to_f32(*x), narrow_to_f32(*y)};
}

std::optional<std::vector<std::string>> read_texts(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> texts;
  for (const Json& element : value) {
    if (!element.is_string()) return std::nullopt;
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

std::optional<render::Rgb> read_rgb_bytes(const Json* value) {
  if (value == nullptr || !value->is_array() || value->size() != 3) return std::nullopt;
  render::Rgb rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto component = read_whole(&(*value)[i]);
    if (!component || *component > 255) return std::nullopt;
    rgb[i] = static_cast<std::uint8_t>(*component);
  }
  return rgb;
}

// An optional field: absent is fine, present with the wrong kind is not.
template <class T, class Read>
bool read_optional(const Json& object, std::string_view key, T& out, Read read) {
  const Json* value = member(object, key);
  if (value == nullptr) return true;
  auto read_value = read(value);
  if (!read_value) return false;
  out = std::move(*read_value);
  return true;
}

}  // namespace

void Hotbar::sanitize(const std::function<bool(std::string_view)>& is_command) {
  button_size = std::isfinite(button_size) ? std::clamp(button_size, 24.0f, 64.0f) : 32.0f;
  if (dock && *dock != "top" && *dock != "left" && *dock != "right" && *dock != "bottom") {
    dock.reset();
  }
  std::vector<std::string> kept;
  for (std::string& id : tools) {
    if (!is_command(id) || std::find(kept.begin(), kept.end(), id) != kept.end()) continue;
    kept.push_back(std::move(id));
  }
  tools = std::move(kept);
}

std::optional<Hotbar> read_hotbar(const Json& value) {
  // The array form carries the fields in order; the object form names them.
  const Json* fields[7] = {};
  static constexpr std::string_view kNames[7] = {"tools", "position",  "vertical", "button_size",
                                                 "dock",  "full_side", "placed"};
  if (value.is_array()) {
    if (value.size() < 3 || value.size() > 7) return std::nullopt;
    for (std::size_t i = 0; i < value.size(); ++i) fields[i] = &value[i];
  } else if (value.is_object()) {
    for (std::size_t i = 0; i < 7; ++i) fields[i] = member(value, kNames[i]);
  } else {
    return std::nullopt;
  }
  Hotbar hotbar;
  if (fields[0] == nullptr || fields[1] == nullptr || fields[2] == nullptr) return std::nullopt;
  auto tools = read_texts(*fields[0]);
  auto position = read_position(*fields[1]);
  auto vertical = read_flag(fields[2]);
  if (!tools || !position || !vertical) return std::nullopt;
  hotbar.tools = std::move(*tools);
  hotbar.position = *position;
  hotbar.vertical = *vertical;
  if (fields[3] != nullptr) {
    const auto size = read_number(fields[3]);
    if (!size) return std::nullopt;
    hotbar.button_size = narrow_to_f32(*size);
  }
  if (fields[4] != nullptr && !fields[4]->is_null()) {
    auto dock = read_text(fields[4]);
    if (!dock) return std::nullopt;
    hotbar.dock = std::move(*dock);
  }
  if (fields[5] != nullptr) {
    const auto full_side = read_flag(fields[5]);
    if (!full_side) return std::nullopt;
    hotbar.full_side = *full_side;
  }
  if (fields[6] != nullptr) {
    const auto placed = read_flag(fields[6]);
    if (!placed) return std::nullopt;
    hotbar.placed = *placed;
  }
  return hotbar;
}

Json hotbar_json(const Hotbar& hotbar) {
  Json out = Json::object();
  out["tools"] = hotbar.tools;
  out["position"] = Json::array({hotbar.position[0], hotbar.position[1]});
  out["vertical"] = hotbar.vertical;
  out["button_size"] = hotbar.button_size;
  out["dock"] = hotbar.dock ? Json(*hotbar.dock) : Json(nullptr);
  out["full_side"] = hotbar.full_side;
  out["placed"] = hotbar.placed;
  return out;
}

std::optional<RecentFile> read_recent_file(const Json& value) {
  auto name = read_text(member(value, "name"));
  auto path = read_text(member(value, "path"));
  if (!name || !path) return std::nullopt;
  RecentFile file{std::move(*name), std::move(*path), 0, 0};
  if (!read_optional(value, "pages", file.pages, read_whole)) return std::nullopt;
  if (!read_optional(value, "size", file.size, read_whole)) return std::nullopt;
  return file;
}

Json recent_file_json(const RecentFile& file) {
  return Json{{"name", file.name}, {"path", file.path}, {"pages", file.pages}, {"size", file.size}};
}

std::optional<LastView> read_last_view(const Json& value) {
  auto path = read_text(member(value, "path"));
  if (!path) return std::nullopt;
  LastView view;
  view.path = std::move(*path);
  if (!read_optional(value, "page", view.page, read_whole)) return std::nullopt;
  if (!read_optional(value, "zoom", view.zoom, read_finite_f32)) return std::nullopt;
  if (!read_optional(value, "cover", view.cover, read_flag)) return std::nullopt;
  const Json* display = member(value, "display");
  if (display != nullptr && !display->is_null()) {
    view.display = read_text(display);
    if (!view.display) return std::nullopt;
  }
  return view;
}

Json last_view_json(const LastView& view) {
  return Json{{"path", view.path},
              {"page", view.page},
              {"zoom", view.zoom},
              {"display", view.display ? Json(*view.display) : Json(nullptr)},
              {"cover", view.cover}};
}

std::optional<SessionFile> read_session_file(const Json& value) {
  auto path = read_text(member(value, "path"));
  if (!path) return std::nullopt;
  SessionFile file{std::move(*path), 0};
  if (!read_optional(value, "page", file.page, read_whole)) return std::nullopt;
  return file;
}

Json last_session_json(const LastSession& session) {
  Json files = Json::array();
  for (const SessionFile& file : session.files) {
    files.push_back(Json{{"path", file.path}, {"page", file.page}});
  }
  return Json{{"files", std::move(files)},
              {"active", session.active ? Json(*session.active) : Json(nullptr)}};
}

std::optional<render::ReadingParams> read_reading_params(const Json& value) {
  const auto text = read_rgb_bytes(member(value, "text"));
  const auto background = read_rgb_bytes(member(value, "background"));
  const auto only_black = read_flag(member(value, "only_black"));
  const auto line_art = read_flag(member(value, "line_art"));
  if (!text || !background || !only_black || !line_art) return std::nullopt;
  return render::ReadingParams{*text, *background, *only_black, *line_art};
}

Json reading_params_json(const render::ReadingParams& params) {
  const auto rgb = [](const render::Rgb& c) { return Json::array({c[0], c[1], c[2]}); };
  return Json{{"text", rgb(params.text)},
              {"background", rgb(params.background)},
              {"only_black", params.only_black},
              {"line_art", params.line_art}};
}

}  // namespace pdfdrell::ui::prefs
