// The Windows attribute word of a directory entry, as far as this system can
// hold it. Read-only follows the permission bits (no write bit for anyone);
// hidden and system live in an extended attribute and read as clear where the
// file system has none.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform {

inline constexpr std::uint32_t kReadOnlyAttribute = 0x1;
inline constexpr std::uint32_t kHiddenAttribute = 0x2;
inline constexpr std::uint32_t kSystemAttribute = 0x4;

// The entry's own attributes; a symbolic link is not followed.
Expected<std::uint32_t, SystemError> read_file_attributes(const std::filesystem::path& path);
// Sets the entry's attribute word. Hidden or system bits on a file system
// without extended attributes fail with the system's error.
Expected<void, SystemError> set_file_attributes(const std::filesystem::path& path,
                                                std::uint32_t attributes);

}  // namespace pdfdrell::platform
