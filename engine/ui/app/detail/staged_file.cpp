#include "engine/ui/app/detail/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pdfdrell::ui::app::detail {
namespace fs = std::filesystem;

Expected<void, std::string> replace_file(const fs::path& path, std::string_view text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return make_unexpected("couldn't create " + path.parent_path().string() + ": " + ec.message());
  std::string temp = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return make_unexpected("couldn't write " + path.string() + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return make_unexpected("couldn't write " + path.string() + ": " + why);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return make_unexpected("couldn't write " + path.string() + ": " + std::strerror(errno));
  }
  fs::rename(temp, path, ec);
  if (ec) {
    ::unlink(temp.c_str());
    return make_unexpected("couldn't write " + path.string() + ": " + ec.message());
  }
  return {};
}

}  // namespace pdfdrell::ui::app::detail
