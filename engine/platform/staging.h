// Every file written for the user goes through here, never in place: the
// bytes go to a new temporary file in the target's folder, which is flushed
// and then renamed over the target. A failure leaves the target as it was and
// removes the temporary file. A replaced file keeps its creation time, its
// hidden and system attributes and (on this system) its permission bits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform {

// Who writes: the two name forms let a stray file tell its origin.
enum class TempNameStyle {
  App,    // ".{stem}.pdfdrell-{16 hex}.tmp"
  Tools,  // ".{stem}.{16 hex}.pdfdrell-tmp"
};

// Whether an existing target may be replaced; callers replace only when the
// user asked for it.
enum class ExistingTarget { Replace, Keep };

inline constexpr std::string_view kReadOnlyTargetText =
    "the file is read-only; save a copy with Save As";
inline constexpr std::string_view kNamesTakenText = "every temporary file name tried is taken";
inline constexpr std::string_view kStagingLogTarget = "pdfdrell_platform::staging";
inline constexpr unsigned kStagingAttempts = 16;

// Errors: PermissionDenied with kReadOnlyTargetText for a read-only target,
// AlreadyExists with kNamesTakenText when no temporary name was free, and
// with ExistingTarget::Keep the system's already-exists error for a target
// that exists; otherwise the system's error of the step that failed.
Expected<void, SystemError> stage_output_file(const std::filesystem::path& target, ByteSpan bytes,
                                              TempNameStyle style,
                                              ExistingTarget existing = ExistingTarget::Replace);

// The target's file name cut to 128 bytes of whole UTF-8 characters, or
// "save" when it has no name or the name is not valid UTF-8.
std::string temp_file_stem(const std::filesystem::path& target);
// The temporary file's name for a stem and a random value.
std::string temp_file_name(std::string_view stem, std::uint64_t random, TempNameStyle style);
// The target's parent folder, or "." for a bare file name.
std::filesystem::path staging_folder(const std::filesystem::path& target);

}  // namespace pdfdrell::platform
