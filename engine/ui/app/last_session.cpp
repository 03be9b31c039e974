#include "engine/ui/app/last_session.h"

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

bool is_zoom_text(std::string_view text) {
  if (text == "fit-page" || text == "fit-width") return true;
  if (text.ends_with('%')) text.remove_suffix(1);
  if (text.empty() || text.size() > 12) return false;
  bool digit = false, dot = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digit && std::stod(std::string(text)) > 0;
}

std::vector<LastView> read_last_view_entries(std::string_view json_array) {
  const auto parsed = nlohmann::json::parse(json_array.begin(), json_array.end(), nullptr, false);
  std::vector<LastView> views;
  if (parsed.is_discarded() || !parsed.is_array()) return views;
  const std::size_t count = std::min<std::size_t>(parsed.size(), 100);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& element = parsed[i];
    if (!element.is_object()) continue;
    const auto text = [&](const char* key) -> std::optional<std::string> {
      const auto found = element.find(key);
      if (found == element.end() || !found->is_string()) return std::nullopt;
      return found->get<std::string>();
    };
    const auto path = text("path");
    const auto zoom = text("zoom");
    const auto display = text("display");
    if (!path || path->empty() || !zoom || !is_zoom_text(*zoom) || !display) continue;
    std::string word = *display;
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.front()))) word.erase(word.begin());
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.pop_back();
    if (!parse_page_layout(word)) continue;
    LastView view{*path, *zoom, *display, 0, false};
    if (const auto page = element.find("page"); page != element.end() && page->is_number_unsigned()) {
      view.page = page->get<std::uint64_t>();
    }
    if (const auto cover = element.find("cover"); cover != element.end() && cover->is_boolean()) {
      view.cover = cover->get<bool>();
    }
    views.push_back(std::move(view));
  }
  return views;
}

std::optional<std::string> normalize_path(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  return canonical.string();
}

void AppState::set_last_session(std::vector<SessionFileEntry> files, std::optional<std::string> active_path) {
  last_session_files_ = std::move(files);
  last_session_active_ = std::move(active_path);
}

void AppState::reopen_last_session(std::span<const std::string> command_line,
                                   std::span<const std::string> recovered) {
  std::vector<SessionFileEntry> files = std::exchange(last_session_files_, {});
  const std::optional<std::string> active_path = std::exchange(last_session_active_, std::nullopt);
  if (!reopen_last_session_) return;
  std::set<std::string> skip;
  for (const auto& list : {command_line, recovered}) {
    for (const std::string& path : list) {
      if (auto normalized = normalize_path(path)) skip.insert(std::move(*normalized));
    }
  }
  std::optional<DialogKind> aside = std::exchange(open_dialog_, std::nullopt);
  std::optional<DialogKind> kept;
  std::optional<std::size_t> make_active;
  for (const SessionFileEntry& file : files) {
    if (skip.count(file.path) != 0) continue;
    struct stat info {};
    // Only regular files come back; a link or a folder at the path is skipped.
    if (::lstat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    bool shown = false;
    for (const DocTab& tab : tabs_) {
      const engine::Session* session = engine_.find(tab.document_id);
      if (session == nullptr || !session->path()) continue;
      if (normalize_path(*session->path()) == file.path) shown = true;
    }
    if (shown) continue;
    const std::size_t tabs_before = tabs_.size();
    open_file_with_fragment(file.path, std::nullopt, {});
    if (open_dialog_) {
      if (!kept) kept = open_dialog_;
      open_dialog_.reset();
    }
    if (tabs_.size() > tabs_before) {
      DocTab& tab = tabs_.back();
      if (file.page) tab.go_to_page(*file.page);
      if (active_path && *active_path == file.path) make_active = tabs_.size() - 1;
    }
  }
  open_dialog_ = aside ? aside : kept;
  if (make_active) active_tab_ = make_active;
}

}  // namespace pdfdrell::ui::app
