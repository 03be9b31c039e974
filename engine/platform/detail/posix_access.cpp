#include "engine/platform/detail/posix_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pdfdrell::platform::detail {
namespace {

// O_NOFOLLOW makes a link at the path an error instead of a way around the check.
Expected<int, SystemError> open_no_follow(const std::filesystem::path& path, bool folder) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return make_unexpected(last_os_error());
  return fd;
}

}  // namespace

std::uint32_t effective_user() { return ::geteuid(); }

Expected<void, SystemError> set_permissions_no_follow(const std::filesystem::path& path,
                                                      std::uint32_t permissions, bool folder) {
  auto fd = open_no_follow(path, folder);
  if (!fd) return make_unexpected(fd.error());
  const int rc = ::fchmod(*fd, permissions);
  const SystemError error = rc != 0 ? last_os_error() : SystemError{};
  ::close(*fd);
  if (rc != 0) return make_unexpected(error);
  return {};
}

Expected<void, SystemError> set_owner_no_follow(const std::filesystem::path& path,
                                                std::uint32_t owner, bool folder) {
  auto fd = open_no_follow(path, folder);
  if (!fd) return make_unexpected(fd.error());
  struct stat st {};
  int rc = ::fstat(*fd, &st);
  // Changing to the same owner needs no privilege; skip the call then.
  if (rc == 0 && st.st_uid != owner) rc = ::fchown(*fd, owner, static_cast<gid_t>(-1));
  const SystemError error = rc != 0 ? last_os_error() : SystemError{};
  ::close(*fd);
  if (rc != 0) return make_unexpected(error);
  return {};
}

Expected<EntryAccess, SystemError> read_entry_access(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return make_unexpected(last_os_error());
  return EntryAccess{st.st_uid, st.st_gid, static_cast<std::uint32_t>(st.st_mode & 0777),
                     S_ISLNK(st.st_mode)};
}

Expected<void, SystemError> create_private_folder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return make_unexpected(last_os_error());
  return {};
}

void remove_empty_folder(const std::filesystem::path& path) { (void)::rmdir(path.c_str()); }

}  // namespace pdfdrell::platform::detail
