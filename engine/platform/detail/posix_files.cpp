#include "engine/platform/detail/posix_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "engine/platform/file_attributes.h"

namespace pdfdrell::platform {
namespace detail {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11644473600;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Small decimal values kept in extended attributes.
std::optional<std::uint64_t> read_number_xattr(const char* path, const char* name, bool follow) {
  char buffer[32];
  const ssize_t n = follow ? getxattr(path, name, buffer, sizeof buffer)
                           : lgetxattr(path, name, buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  return parse_decimal(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::optional<FileTime> birth_time(const char* path) {
  struct statx st {};
  if (statx(AT_FDCWD, path, 0, STATX_BTIME, &st) != 0) return std::nullopt;
  if ((st.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  if (st.stx_btime.tv_sec < -kUnixEpochInFileTimeSeconds) return std::nullopt;
  return file_time_from_unix(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
}

Expected<void, SystemError> fail_with_errno() { return make_unexpected(last_os_error()); }

}  // namespace

std::optional<FollowedFacts> read_followed_facts(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FollowedFacts facts;
  facts.is_regular = S_ISREG(st.st_mode);
  facts.read_only = facts.is_regular && (st.st_mode & 0222) == 0;
  facts.permissions = st.st_mode & 0777;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
  if (facts.is_regular) facts.creation_time = read_creation_time(path);
  return facts;
}

Expected<NativeFile, SystemError> FileOps::create_new(const std::filesystem::path& path,
                                                      std::uint32_t attributes,
                                                      std::uint32_t permissions) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(permissions & 0777));
  if (fd < 0) return make_unexpected(last_os_error());
  const std::uint32_t bits = attributes & (kHiddenAttribute | kSystemAttribute);
  if (bits != 0) {
    // Best effort, as Windows gives no error for attributes it cannot keep.
    const std::string text = std::to_string(bits);
    (void)fsetxattr(fd, kAttributesXattr, text.data(), text.size(), 0);
  }
  return fd;
}

Expected<void, SystemError> FileOps::write_all(NativeFile file, ByteSpan bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_with_errno();
    }
    done += static_cast<std::size_t>(n);  // n > 0: a non-empty write never returns 0
  }
  return {};
}

Expected<void, SystemError> FileOps::flush(NativeFile file) {
  if (::fsync(file) != 0) return fail_with_errno();
  return {};
}

void FileOps::close(NativeFile file) { (void)::close(file); }

Expected<void, SystemError> FileOps::move_into_place(const std::filesystem::path& from,
                                                     const std::filesystem::path& to,
                                                     bool replace) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail_with_errno();
    return {};
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return fail_with_errno();
  // File systems without the no-replace flag: a hard link fails on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return fail_with_errno();
  (void)::unlink(from.c_str());
  return {};
}

void FileOps::remove(const std::filesystem::path& path) { (void)::unlink(path.c_str()); }

bool FileOps::entry_exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

FileOps& system_file_ops() {
  static FileOps ops;
  return ops;
}

std::uint32_t initial_permissions(const std::optional<FollowedFacts>& replaced) {
  return replaced && replaced->is_regular ? 0600 : 0666;
}

void keep_permissions(NativeFile file, const FollowedFacts& replaced) {
  if (!replaced.is_regular) return;
  struct stat st {};
  if (::fstat(file, &st) != 0) return;
  std::uint32_t mode = replaced.permissions;
  if (st.st_uid != replaced.owner || st.st_gid != replaced.group) {
    if (::fchown(file, replaced.owner, replaced.group) != 0) {
      // Our group is not the old file's group: do not hand it the old group's access.
      if (st.st_gid != replaced.group) mode &= ~std::uint32_t{0070};
    }
  }
  (void)::fchmod(file, mode);
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  (void)::close(fd);
}

Expected<ByteVector, SystemError> read_named_stream(const std::filesystem::path& path,
                                                    std::string_view name, std::size_t limit) {
  const std::string key = "user." + std::string(name);
  ByteVector data(limit);
  const ssize_t n = ::getxattr(path.c_str(), key.c_str(), data.data(), data.size());
  if (n < 0) return make_unexpected(last_os_error());
  data.resize(static_cast<std::size_t>(n));
  return data;
}

Expected<void, SystemError> write_named_stream(const std::filesystem::path& path,
                                               std::string_view name, ByteSpan bytes) {
  const std::string key = "user." + std::string(name);
  if (::setxattr(path.c_str(), key.c_str(), bytes.data(), bytes.size(), 0) != 0) {
    return fail_with_errno();
  }
  return {};
}

}  // namespace detail

FileTime file_time_from_unix(std::int64_t seconds, std::uint32_t nanoseconds) {
  const auto since_1601 = static_cast<std::uint64_t>(seconds + detail::kUnixEpochInFileTimeSeconds);
  return FileTime{since_1601 * detail::kTicksPerSecond + nanoseconds / 100};
}

std::optional<FileTime> read_creation_time(const std::filesystem::path& path) {
  // A creation time carried over from a replaced file wins over the birth
  // time of the inode, which this system cannot set.
  if (const auto kept = detail::read_number_xattr(path.c_str(), detail::kCreationTimeXattr, true)) {
    return FileTime{*kept};
  }
  return detail::birth_time(path.c_str());
}

void restore_file_times(NativeFile file, std::optional<FileTime> creation_time) {
  if (!creation_time || creation_time->ticks == 0 || creation_time->ticks == ~std::uint64_t{0}) {
    return;
  }
  const std::string text = std::to_string(creation_time->ticks);
  (void)fsetxattr(file, detail::kCreationTimeXattr, text.data(), text.size(), 0);
}

Expected<std::uint32_t, SystemError> read_file_attributes(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return make_unexpected(last_os_error());
  std::uint32_t word = 0;
  if (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0) word |= kReadOnlyAttribute;
  if (const auto stored = detail::read_number_xattr(path.c_str(), detail::kAttributesXattr, false)) {
    word |= static_cast<std::uint32_t>(*stored) & (kHiddenAttribute | kSystemAttribute);
  }
  return word;
}

Expected<void, SystemError> set_file_attributes(const std::filesystem::path& path,
                                                std::uint32_t attributes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return make_unexpected(last_os_error());
  const std::uint32_t bits = attributes & (kHiddenAttribute | kSystemAttribute);
  if (bits != 0) {
    const std::string text = std::to_string(bits);
    if (::lsetxattr(path.c_str(), detail::kAttributesXattr, text.data(), text.size(), 0) != 0) {
      return make_unexpected(last_os_error());
    }
  } else if (::lremovexattr(path.c_str(), detail::kAttributesXattr) != 0 && errno != ENODATA &&
             errno != ENOTSUP && errno != EPERM) {
    return make_unexpected(last_os_error());
  }
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    const bool want_read_only = (attributes & kReadOnlyAttribute) != 0;
    const bool is_read_only = (st.st_mode & 0222) == 0;
    if (want_read_only != is_read_only) {
      const mode_t mode = want_read_only ? (st.st_mode & 07777 & ~mode_t{0222})
                                         : ((st.st_mode & 07777) | S_IWUSR);
      if (::chmod(path.c_str(), mode) != 0) return make_unexpected(last_os_error());
    }
  }
  return {};
}

}  // namespace pdfdrell::platform
