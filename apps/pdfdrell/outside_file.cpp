#include "apps/pdfdrell/outside_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace pdfdrell::startup {
namespace {

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string too_large(std::uint64_t limit) {
  return "the file is larger than " + std::to_string(limit >> 20) + " MiB";
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the path when it is a regular file; checks before opening (opening a
// device may act) and again on the descriptor (the path may change between).
Expected<std::pair<int, std::uint64_t>, std::string> open_regular(const std::filesystem::path& path,
                                                                  std::uint64_t limit) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return make_unexpected(os_text(errno));
  if (S_ISLNK(st.st_mode)) return make_unexpected(std::string("the path is a link"));
  if (S_ISDIR(st.st_mode)) return make_unexpected(std::string("the path is a folder"));
  if (!S_ISREG(st.st_mode)) return make_unexpected(std::string("not a regular file"));
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int code = errno;
    if (code == ELOOP) return make_unexpected(std::string("the path is a link"));
    return make_unexpected(os_text(code));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return make_unexpected(std::string("not a regular file"));
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) {
    ::close(fd);
    return make_unexpected(too_large(limit));
  }
  return std::pair<int, std::uint64_t>{fd, size};
}

}  // namespace

Expected<std::uint64_t, std::string> check_outside_file(const std::filesystem::path& path,
                                                        std::uint64_t limit) {
  auto opened = open_regular(path, limit);
  if (!opened) return make_unexpected(opened.error());
  Fd fd(opened->first);
  return opened->second;
}

Expected<ByteVector, std::string> read_outside_file(const std::filesystem::path& path,
                                                    std::uint64_t limit) {
  auto opened = open_regular(path, limit);
  if (!opened) return make_unexpected(opened.error());
  Fd fd(opened->first);
  ByteVector bytes;
  bytes.reserve(static_cast<std::size_t>(opened->second));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_unexpected(os_text(errno));
    }
    if (n == 0) break;
    // The file may grow while it is read; the cap holds all the same.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return make_unexpected(too_large(limit));
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace pdfdrell::startup
