// The permission calls behind owner-only files: what a Windows build does
// with an access list and icacls, done here with permission bits and chown.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform::detail {

struct EntryAccess {
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t permissions = 0;  // rwx bits for user, group, others
  bool is_link = false;
};

std::uint32_t effective_user();
// Both refuse a symbolic link rather than change the file it points to.
Expected<void, SystemError> set_permissions_no_follow(const std::filesystem::path& path,
                                                      std::uint32_t permissions, bool folder);
Expected<void, SystemError> set_owner_no_follow(const std::filesystem::path& path,
                                                std::uint32_t owner, bool folder);
Expected<EntryAccess, SystemError> read_entry_access(const std::filesystem::path& path);
// One level; an existing folder or a missing parent is an error.
Expected<void, SystemError> create_private_folder(const std::filesystem::path& path);
void remove_empty_folder(const std::filesystem::path& path);

}  // namespace pdfdrell::platform::detail
