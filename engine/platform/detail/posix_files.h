// The file-system calls behind staging, attributes, times and zone
// identifiers, gathered here so another system's build replaces this one file
// pair. Windows keeps hidden and system attributes, creation times and the
// zone identifier in the file system itself; here they are extended
// attributes, and they read as absent where the file system has none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/platform/file_times.h"
#include "engine/platform/native_file.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform::detail {

inline constexpr const char* kAttributesXattr = "user.pdfdrell.attributes";
inline constexpr const char* kCreationTimeXattr = "user.pdfdrell.created";

// What staging learns of a target by following links.
struct FollowedFacts {
  bool is_regular = false;
  bool read_only = false;  // a regular file nobody may write to
  std::optional<FileTime> creation_time;
  std::uint32_t permissions = 0;  // rwx bits for user, group, others
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

std::optional<FollowedFacts> read_followed_facts(const std::filesystem::path& path);

// The steps of a staged write that can fail after a temporary file exists.
// Tests replace single steps to show that every failure cleans up.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates `path`, which must not exist and is never a link followed, for
  // writing, with the permission bits `permissions` (less the umask);
  // `attributes` carries the hidden and system bits to give it.
  virtual Expected<NativeFile, SystemError> create_new(const std::filesystem::path& path,
                                                       std::uint32_t attributes,
                                                       std::uint32_t permissions);
  virtual Expected<void, SystemError> write_all(NativeFile file, ByteSpan bytes);
  virtual Expected<void, SystemError> flush(NativeFile file);
  virtual void close(NativeFile file);
  // Renames `from` to `to`; with replace off, an existing `to` is an error.
  virtual Expected<void, SystemError> move_into_place(const std::filesystem::path& from,
                                                      const std::filesystem::path& to,
                                                      bool replace);
  virtual void remove(const std::filesystem::path& path);
  // Whether the name has a directory entry, links not followed.
  virtual bool entry_exists(const std::filesystem::path& path);
};

FileOps& system_file_ops();

// The permission bits a temporary file starts with: owner-only when it will
// replace a file, so that the successor of a private file is never readable
// by others, not even for a moment; keep_permissions then opens it as far as
// the replaced file was open. A new target starts as any new file does.
std::uint32_t initial_permissions(const std::optional<FollowedFacts>& replaced);

// A replaced file's permission bits and owner, put on its successor.
void keep_permissions(NativeFile file, const FollowedFacts& replaced);

// Makes a finished rename durable; failures are ignored.
void sync_folder(const std::filesystem::path& folder);

// Named data attached to a file (Windows: an alternate data stream).
// Reading gives at most `limit` bytes; a longer stream is an error.
Expected<ByteVector, SystemError> read_named_stream(const std::filesystem::path& path,
                                                    std::string_view name, std::size_t limit);
Expected<void, SystemError> write_named_stream(const std::filesystem::path& path,
                                               std::string_view name, ByteSpan bytes);

}  // namespace pdfdrell::platform::detail
