#include "engine/ui/toolkit/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/log.h"

namespace pdfdrell::ui::toolkit {
namespace {

// A storage file is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Storage Storage::load(std::filesystem::path file) {
  Storage storage(std::move(file));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(storage.file_, ec)) return storage;
  const auto size = std::filesystem::file_size(storage.file_, ec);
  if (ec || size > kMaxFileBytes) return storage;
  std::ifstream in(storage.file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    log::warn("pdfdrell_ui::toolkit::storage",
              "ignoring the unreadable storage file " + storage.file_.string());
    return storage;
  }
  for (const auto& [key, item] : value.items()) {
    if (item.is_string()) storage.values_[key] = item.get<std::string>();
  }
  return storage;
}

std::optional<std::string> Storage::get(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void Storage::set(std::string_view key, std::string value) {
  auto found = values_.find(key);
  if (found != values_.end() && found->second == value) return;
  values_.insert_or_assign(std::string(key), std::move(value));
  dirty_ = true;
}

void Storage::remove(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  dirty_ = true;
}

Expected<void, std::string> Storage::flush() {
  if (!dirty_ || file_.empty()) return {};
  const auto folder = file_.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  nlohmann::json value = nlohmann::json::object();
  for (const auto& [key, text] : values_) value[key] = text;
  const std::string bytes =
      value.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
  const auto temporary = folder / (".pdfdrell-" + file_.filename().string() + ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        0600);
  if (fd < 0) return make_unexpected(os_text(errno));
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return make_unexpected(os_text(code));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  const bool synced = ::fsync(fd) == 0;
  const int sync_code = errno;
  if (::close(fd) != 0 || !synced) {
    const int code = synced ? errno : sync_code;
    ::unlink(temporary.c_str());
    return make_unexpected(os_text(code));
  }
  if (::rename(temporary.c_str(), file_.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return make_unexpected(os_text(code));
  }
  dirty_ = false;
  return {};
}

}  // namespace pdfdrell::ui::toolkit
