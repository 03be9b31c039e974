#include "engine/render/system_font/font_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace pdfdrell::render {

namespace {

// Font trees are shallow; a deeper or larger one (a link loop, a mounted
// archive) is not walked further.
constexpr int kMaxFolderDepth = 8;
constexpr std::size_t kMaxIndexedEntries = 100000;

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::vector<std::filesystem::path> system_font_folders() {
  std::vector<std::filesystem::path> folders{"/usr/share/fonts"};
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    folders.push_back(std::filesystem::path(data) / "fonts");
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
  }
  return folders;
}

std::map<std::string, std::filesystem::path> index_font_files(
    const std::vector<std::filesystem::path>& folders) {
  std::map<std::string, std::filesystem::path> index;
  std::size_t entries = 0;
  for (const std::filesystem::path& folder : folders) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (++entries > kMaxIndexedEntries) break;
      if (it.depth() >= kMaxFolderDepth) it.disable_recursion_pending();
      std::error_code kind_error;
      if (it->is_regular_file(kind_error)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
      index.try_emplace(lower_ascii(file.filename().string()), file);
    }
  }
  return index;
}

std::shared_ptr<const ByteVector> read_font_file_bounded(const std::filesystem::path& path) {
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return nullptr;
  auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxSystemFontBytes) return nullptr;

  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  // The file may have changed since it was looked at: ask the open file.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > kMaxSystemFontBytes) {
    return nullptr;
  }
  auto bytes = std::make_shared<ByteVector>();
  bytes->reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) return nullptr;
    if (n == 0) break;
    bytes->insert(bytes->end(), buffer, buffer + n);
    if (bytes->size() > kMaxSystemFontBytes) return nullptr;
  }
  return bytes;
}

}  // namespace pdfdrell::render
