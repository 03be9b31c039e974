// Turns the file links of documents (Windows paths, relative paths and
// "file:" URLs) into one local path, resolved against the folder of the
// document that holds the link, and refuses what is not a plain local file:
// paths on other computers, device names, other URL schemes and malformed
// paths. Only text is parsed; the file system is never touched, so a path
// that passes may still name a missing file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"

namespace pdfdrell::platform {

enum class LocalPathError { OtherComputer, Device, NotFilePath, Invalid };
std::string_view message(LocalPathError error);

enum class PathPrefixKind {
  Relative,       // a\b
  RootRelative,   // \a\b
  DriveRelative,  // C:a\b, C:
  DriveAbsolute,  // C:\a\b
  VerbatimDrive,  // \\?\C:\a\b
  Unc,            // \\server\share\a, \\?\UNC\server\share\a
};

struct PathPrefix {
  PathPrefixKind kind = PathPrefixKind::Relative;
  char drive = 0;  // as written, for the drive kinds
  std::string server, share;
  bool verbatim = false;  // Unc written with \\?\UNC\ .

  bool rooted() const;
  friend bool operator==(const PathPrefix&, const PathPrefix&) = default;
};

struct ParsedPath {
  PathPrefix prefix;
  std::vector<std::string> components;
  friend bool operator==(const ParsedPath&, const ParsedPath&) = default;
};

// Links are parsed strictly (device names, dot-and-space names and colons in
// components refused); a document's own path is not.
Expected<ParsedPath, LocalPathError> parse_windows_path(std::string_view text, bool strict);
bool is_reserved_device_name(std::string_view component);

// The link as a local path, relative when it cannot be anchored.
Expected<std::string, LocalPathError> resolve_link_path(
    std::string_view link, std::optional<std::string_view> document_path);
// As resolve_link_path, refusing a result that is not absolute.
Expected<std::string, LocalPathError> resolve_absolute_link_path(
    std::string_view link, std::optional<std::string_view> document_path);

}  // namespace pdfdrell::platform
