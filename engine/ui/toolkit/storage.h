// The window's storage: a map of texts kept in one JSON file, written through
// a temporary file and a rename so that a crash never leaves half a file.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::ui::toolkit {

class Storage {
 public:
  // A missing, unreadable or malformed file gives an empty storage.
  static Storage load(std::filesystem::path file);

  std::optional<std::string> get(std::string_view key) const;
  void set(std::string_view key, std::string value);
  void remove(std::string_view key);
  // Writes the file when something changed; the folder is created first.
  Expected<void, std::string> flush();

  const std::filesystem::path& file() const { return file_; }

 private:
  explicit Storage(std::filesystem::path file) : file_(std::move(file)) {}

  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace pdfdrell::ui::toolkit
