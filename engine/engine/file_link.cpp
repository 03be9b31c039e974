#include "engine/engine/file_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/local_path.h"

namespace pdfdrell::engine {

std::string_view message(PathRefusal refusal) {
  switch (refusal) {
    case PathRefusal::RemotePath: return "the path is on another computer";
    case PathRefusal::DevicePath: return "the path names a device, not a file";
    case PathRefusal::NotAFilePath: return "the link is not a file path";
    case PathRefusal::InvalidPath: return "the path is not valid";
  }
  return "the path is not valid";
}

std::string FileLinkError::text() const {
  switch (kind_) {
    case Kind::Empty: return "the file specification is empty";
    case Kind::TooLong: return "the file specification is too long";
    case Kind::HiddenCharacters: return "the file specification contains hidden or control characters";
    case Kind::NotLocal:
      return "only local document paths are supported: " + std::string(message(refusal_));
    case Kind::RelativeWithoutSource: return "a relative link needs a source document path";
    case Kind::NotPdf: return "the linked file is not a .pdf file";
    case Kind::NotRegularFile: return "the linked path is not a regular file";
    case Kind::TooLarge: return "the linked file is too large to open";
    case Kind::ReadFailed: return "the linked file couldn't be read: " + detail_;
  }
  return detail_;
}

namespace {

// Decodes one code point; malformed bytes read as U+FFFD, one byte each.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
  };
  auto bits = [&](std::size_t k) { return static_cast<char32_t>(s[i + k] & 0x3f); };
  if (b < 0x80) {
    ++i;
    return b;
  }
  if (b >= 0xc2 && b < 0xe0 && cont(1)) {
    const char32_t c = ((b & 0x1fu) << 6) | bits(1);
    i += 2;
    return c;
  }
  if (b >= 0xe0 && b < 0xf0 && cont(1) && cont(2)) {
    const char32_t c = ((b & 0x0fu) << 12) | (bits(1) << 6) | bits(2);
    i += 3;
    return c;
  }
  if (b >= 0xf0 && b < 0xf5 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = ((b & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
    i += 4;
    return c;
  }
  ++i;
  return 0xfffd;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000;
}

bool is_hidden(char32_t c) {
  if (c <= 0x1f || (c >= 0x7f && c <= 0x9f)) return true;
  if (c != 0x20 && is_white_space(c)) return true;
  return (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

bool only_white_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (!is_white_space(next_code_point(s, i))) return false;
  }
  return true;
}

// A scheme: an ASCII letter, then letters, digits, "+", "-" or "." up to a
// colon at position 2 or later. A drive letter's colon stands at 1.
bool looks_like_scheme(std::string_view s) {
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(s[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = s[i];
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

PathRefusal refusal_of(platform::LocalPathError e) {
  switch (e) {
    case platform::LocalPathError::OtherComputer: return PathRefusal::RemotePath;
    case platform::LocalPathError::Device: return PathRefusal::DevicePath;
    case platform::LocalPathError::NotFilePath: return PathRefusal::NotAFilePath;
    case platform::LocalPathError::Invalid: return PathRefusal::InvalidPath;
  }
  return PathRefusal::InvalidPath;
}

bool is_absolute(std::string_view path) {
  auto parsed = platform::parse_windows_path(path, false);
  if (!parsed) return false;
  using K = platform::PathPrefixKind;
  return parsed->prefix.kind == K::DriveAbsolute || parsed->prefix.kind == K::VerbatimDrive ||
         parsed->prefix.kind == K::Unc;
}

std::string trimmed(std::string_view s) {
  // Trims Unicode white space from both ends, code point by code point.
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(s, next))) break;
    begin = next;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    if (!is_white_space(next_code_point(s, i))) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

}  // namespace

bool has_hidden_characters(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    if (is_hidden(next_code_point(utf8, i))) return true;
  }
  return false;
}

Expected<std::string, FileLinkError> resolve_file_specification(
    std::string_view specification, std::optional<std::string_view> source_path) {
  using K = FileLinkError::Kind;
  if (specification.empty() || only_white_space(specification))
    return make_unexpected(FileLinkError::of(K::Empty));
  if (specification.size() > kMaxFileSpecificationBytes)
    return make_unexpected(FileLinkError::of(K::TooLong));
  if (has_hidden_characters(specification))
    return make_unexpected(FileLinkError::of(K::HiddenCharacters));
  const std::string text = trimmed(specification);
  if (looks_like_scheme(text))
    return make_unexpected(FileLinkError::not_local(PathRefusal::NotAFilePath));

  auto resolved = platform::resolve_absolute_link_path(text, source_path);
  if (resolved) return std::move(*resolved);
  const PathRefusal refusal = refusal_of(resolved.error());
  if (refusal == PathRefusal::InvalidPath && (!source_path || !is_absolute(*source_path))) {
    auto alone = platform::resolve_link_path(text, std::nullopt);
    if (alone && !is_absolute(*alone))
      return make_unexpected(FileLinkError::of(K::RelativeWithoutSource));
  }
  return make_unexpected(FileLinkError::not_local(refusal));
}

namespace {

std::string io_error_text(int error) { return std::strerror(error); }

// The checks of the attributes: no folder, no symbolic link, at most 1 GiB.
Expected<void, FileLinkError> check_attributes(const struct stat& st) {
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode))
    return make_unexpected(FileLinkError::of(FileLinkError::Kind::NotRegularFile));
  if (static_cast<std::uint64_t>(st.st_size) > kMaxLinkedFileBytes)
    return make_unexpected(FileLinkError::of(FileLinkError::Kind::TooLarge));
  return {};
}

// Closes the descriptor on every path.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool has_pdf_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name == "." || name == "..") return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(name[dot + 1]) == 'p' && lower(name[dot + 2]) == 'd' && lower(name[dot + 3]) == 'f';
}

}  // namespace

Expected<ByteVector, FileLinkError> read_linked_pdf(const std::filesystem::path& path) {
  if (!has_pdf_extension(path)) return make_unexpected(FileLinkError::of(FileLinkError::Kind::NotPdf));
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0)
    return make_unexpected(FileLinkError::read_failed(io_error_text(errno)));
  if (auto ok = check_attributes(before); !ok) return make_unexpected(ok.error());

  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (file.fd < 0) return make_unexpected(FileLinkError::read_failed(io_error_text(errno)));
  // A file replaced between the checks and the opening is caught here.
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0)
    return make_unexpected(FileLinkError::read_failed(io_error_text(errno)));
  if (auto ok = check_attributes(opened); !ok) return make_unexpected(ok.error());

  ByteVector bytes;
  bytes.reserve(static_cast<std::size_t>(opened.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_unexpected(FileLinkError::read_failed(io_error_text(errno)));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > kMaxLinkedFileBytes)
      return make_unexpected(FileLinkError::of(FileLinkError::Kind::TooLarge));
  }
  return bytes;
}

}  // namespace pdfdrell::engine
