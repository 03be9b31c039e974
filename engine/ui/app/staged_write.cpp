#include "engine/ui/app/staged_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/utf8.h"
#include "engine/platform/staging.h"

namespace pdfdrell::ui::app {

Expected<void, platform::SystemError> stage_output_file_ui(const std::filesystem::path& target,
                                                           ByteSpan bytes) {
  return platform::stage_output_file(target, bytes, platform::TempNameStyle::App);
}

Expected<std::filesystem::path, std::string> ocr_dictionary_path(const std::filesystem::path& folder,
                                                                 std::string_view language) {
  bool valid = !language.empty() && language.size() <= 32;
  for (const char c : language) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-')) valid = false;
  }
  if (!valid) return make_unexpected(std::string("invalid OCR dictionary language"));
  return folder / ("ocr-dictionary-" + std::string(language) + ".txt");
}

Expected<std::string, std::string> read_text_file_capped(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return make_unexpected(platform::last_os_error().text);
  }
  std::string text;
  text.resize(kDictionaryReadCap);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const auto error = platform::last_os_error();
      ::close(fd);
      return make_unexpected(error.text);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  if (!is_valid_utf8(text)) return make_unexpected(std::string("stream did not contain valid UTF-8"));
  return text;
}

}  // namespace pdfdrell::ui::app
