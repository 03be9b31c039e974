// Staging with its file operations and random source passed in, so tests can
// make single steps fail or every name collide.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/platform/detail/posix_files.h"
#include "engine/platform/staging.h"

namespace pdfdrell::platform::detail {

using DrawRandom = std::function<std::uint64_t(unsigned attempt)>;

Expected<void, SystemError> stage_output_file_with(const std::filesystem::path& target,
                                                   ByteSpan bytes, TempNameStyle style,
                                                   ExistingTarget existing, FileOps& ops,
                                                   const DrawRandom& draw);

}  // namespace pdfdrell::platform::detail
