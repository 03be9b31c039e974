// The records the saved preferences hold, each with its reader and its
// writer. A reader answers none when the value does not read as the record;
// the caller then keeps what it had.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/reading.h"
#include "engine/ui/prefs/json_values.h"

namespace pdfdrell::ui::prefs {

// The hotbar: the user's row of tool buttons.
struct Hotbar {
  std::vector<std::string> tools;  // command ids
  std::array<float, 2> position{0, 0};
  bool vertical = true;
  float button_size = 32;
  std::optional<std::string> dock;  // "top", "left", "right" or "bottom"; none floats
  bool full_side = false;
  bool placed = false;

  // Button size clamped to 24..64 (32 when not finite), an unknown dock side
  // dropped, tool ids unknown to `is_command` or repeated dropped.
  void sanitize(const std::function<bool(std::string_view)>& is_command);
  friend bool operator==(const Hotbar&, const Hotbar&) = default;
};
// An object, or an array of the fields in declaration order (tools,
// position and vertical at least).
std::optional<Hotbar> read_hotbar(const Json& value);
Json hotbar_json(const Hotbar& hotbar);

// A file on the home page's recent list.
struct RecentFile {
  std::string name;
  std::string path;
  std::uint64_t pages = 0;
  std::uint64_t size = 0;
  friend bool operator==(const RecentFile&, const RecentFile&) = default;
};
std::optional<RecentFile> read_recent_file(const Json& value);
Json recent_file_json(const RecentFile& file);

// Where a file was last looked at.
struct LastView {
  std::string path;
  std::uint64_t page = 0;
  float zoom = 1;
  std::optional<std::string> display;
  bool cover = false;
  friend bool operator==(const LastView&, const LastView&) = default;
};
std::optional<LastView> read_last_view(const Json& value);
Json last_view_json(const LastView& view);

// One file of the last session and the page it showed.
struct SessionFile {
  std::string path;
  std::uint64_t page = 0;
  friend bool operator==(const SessionFile&, const SessionFile&) = default;
};
std::optional<SessionFile> read_session_file(const Json& value);

struct LastSession {
  std::vector<SessionFile> files;
  std::optional<std::string> active;
  friend bool operator==(const LastSession&, const LastSession&) = default;
};
Json last_session_json(const LastSession& session);

// Reading colours: colours as arrays of three whole numbers 0..255.
std::optional<render::ReadingParams> read_reading_params(const Json& value);
Json reading_params_json(const render::ReadingParams& params);

// The next element of `array` from `at` that reads with `read`, examining at
// most `remaining` elements (each examined one uses one up); none when the
// count or the array runs out.
template <class Record, class Read>
std::optional<Record> next_record(const Json& array, std::size_t& at, std::size_t& remaining,
                                  Read read) {
  while (remaining > 0 && array.is_array() && at < array.size()) {
    --remaining;
    if (auto record = read(array[at++])) return record;
  }
  return std::nullopt;
}

}  // namespace pdfdrell::ui::prefs
