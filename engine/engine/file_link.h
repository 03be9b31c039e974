// The checks a link to another file passes before the program opens the
// target: first the file specification as text, then the file itself. The
// first failing check decides, and its text is what the user reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::engine {

enum class PathRefusal : std::uint8_t { RemotePath, DevicePath, NotAFilePath, InvalidPath };
std::string_view message(PathRefusal refusal);

class FileLinkError {
 public:
  enum class Kind : std::uint8_t {
    Empty, TooLong, HiddenCharacters, NotLocal, RelativeWithoutSource,
    NotPdf, NotRegularFile, TooLarge, ReadFailed,
  };

  static FileLinkError of(Kind kind) { return FileLinkError(kind); }
  static FileLinkError not_local(PathRefusal refusal) {
    FileLinkError e(Kind::NotLocal);
    e.refusal_ = refusal;
    return e;
  }
  static FileLinkError read_failed(std::string io_error) {
    FileLinkError e(Kind::ReadFailed);
    e.detail_ = std::move(io_error);
    return e;
  }

  Kind kind() const noexcept { return kind_; }
  PathRefusal refusal() const noexcept { return refusal_; }
  std::string text() const;

  friend bool operator==(const FileLinkError&, const FileLinkError&) = default;

 private:
  explicit FileLinkError(Kind kind) : kind_(kind) {}
  Kind kind_;
  PathRefusal refusal_ = PathRefusal::InvalidPath;
  std::string detail_;
};

inline std::string message(const FileLinkError& e) { return e.text(); }

inline constexpr std::size_t kMaxFileSpecificationBytes = 4096;
inline constexpr std::uint64_t kMaxLinkedFileBytes = 1073741824;  // 1 GiB

// Any hidden or control character: C0 and C1 controls, DEL, every Unicode
// white space but the plain space, and the invisible format characters.
bool has_hidden_characters(std::string_view utf8);

// The file specification as an absolute local path, resolved against the path of
// the document that holds the link; refusals of kinds Empty to
// RelativeWithoutSource.
Expected<std::string, FileLinkError> resolve_file_specification(
    std::string_view specification, std::optional<std::string_view> source_path);

// The linked file's bytes: a .pdf name, a regular file (no folder, no
// symbolic link) of at most 1 GiB, checked again once open; refusals of
// kinds NotPdf to ReadFailed.
Expected<ByteVector, FileLinkError> read_linked_pdf(const std::filesystem::path& path);

}  // namespace pdfdrell::engine
