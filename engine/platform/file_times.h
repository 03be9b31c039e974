// Creation times of files, kept across a save that replaces the file.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/platform/native_file.h"

namespace pdfdrell::platform {

// 100-nanosecond intervals since 1601-01-01 UTC, the resolution and epoch of
// the file times the product's users see on Windows.
struct FileTime {
  std::uint64_t ticks = 0;
  auto operator<=>(const FileTime&) const = default;
};

FileTime file_time_from_unix(std::int64_t seconds, std::uint32_t nanoseconds);

// The creation time of a file, following links, or none when the file system
// cannot tell it.
std::optional<FileTime> read_creation_time(const std::filesystem::path& path);

// Gives an open file the creation time given; its last-access and last-write
// times stay as they are. Zero and all-ones times are not set, and failures
// are ignored: losing a creation time must never fail a save.
void restore_file_times(NativeFile file, std::optional<FileTime> creation_time);

}  // namespace pdfdrell::platform
