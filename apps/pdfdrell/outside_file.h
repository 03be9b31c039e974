// Files named from outside the program (command line, a second launch) are
// opened only when they are regular files: a device or a FIFO could block the
// reader or act on being opened, and a link at the path is not followed.
// Their size is capped at the engine's input limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::startup {

// The engine reads inputs of at most 1 GiB.
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{1} << 30;

// The file's size when it can be read; the error is a sentence for the user.
Expected<std::uint64_t, std::string> check_outside_file(const std::filesystem::path& path,
                                                        std::uint64_t limit = kMaxInputBytes);
Expected<ByteVector, std::string> read_outside_file(const std::filesystem::path& path,
                                                    std::uint64_t limit = kMaxInputBytes);

}  // namespace pdfdrell::startup
