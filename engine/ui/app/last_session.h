// What the user had open last time: the files of the last session, reopened
// at their pages, and the remembered views of recently viewed files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::ui::app {

struct LastView {
  std::string path;     // never empty
  std::string zoom;     // "fit-page", "fit-width" or a percentage, as written
  std::string display;  // a page layout word, as written
  std::uint64_t page = 0;
  bool cover = false;
  friend bool operator==(const LastView&, const LastView&) = default;
};

// "fit-page", "fit-width", or a positive percentage ("150" or "150%").
bool is_zoom_text(std::string_view text);

// The usable views among the first 100 elements of a JSON array text.
std::vector<LastView> read_last_view_entries(std::string_view json_array);

// The path made absolute and canonical, links resolved; none when it cannot be.
std::optional<std::string> normalize_path(std::string_view path);

}  // namespace pdfdrell::ui::app
