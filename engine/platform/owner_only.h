// Makes a file or a new folder readable by its owner alone (the control
// channel's token lives in such a file), then reads owner and access list
// back and checks them, so a restriction that silently failed is caught.
//
// Accounts are named by Windows security identifiers. On this system a user
// is "S-1-22-1-{uid}" and a group "S-1-22-2-{gid}" (the Unix-account SIDs
// that Samba also uses), others are Everyone ("S-1-1-0"), and the access list
// read back is derived from the permission bits.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform {

// The SID of the user this process runs as.
Expected<std::string, SystemError> current_user_sid();

// The file must exist. Steps run in order and stop at the first error;
// nothing is undone. Whoever opened the file while it was more open keeps that
// access, so callers create it owner-only (0600) from the start; the new
// folder of restrict_directory_to_owner is made 0700 from the start.
Expected<void, SystemError> restrict_file_to_owner(const std::filesystem::path& path,
                                                   std::string_view user_sid);
// Creates the folder (its parent must exist) and restricts it; on failure
// the new folder is removed again.
Expected<void, SystemError> restrict_directory_to_owner(const std::filesystem::path& path,
                                                        std::string_view user_sid);

// Success, or "the file could not be restricted to its owner: {reason}".
Expected<void, SystemError> verify_owner_only(std::string_view descriptor,
                                              std::string_view user_sid);

// The steps, each usable alone.
Expected<void, SystemError> set_owner_only_acl(const std::filesystem::path& path,
                                               std::string_view user_sid, bool folder);
Expected<void, SystemError> set_file_owner(const std::filesystem::path& path,
                                           std::string_view user_sid);
// "O:{owner}D:(A;{flags};{mask};;;{sid})..." for the entry, links not followed.
Expected<std::string, SystemError> read_owner_and_acl(const std::filesystem::path& path);
std::optional<std::string> owner_only_problem(std::string_view descriptor,
                                              std::string_view user_sid);
std::string describe_account(std::string_view sid, std::optional<std::string_view> suffix);
// The text of one section ("O:", "D:", ...) of a security descriptor.
std::optional<std::string_view> sddl_section(std::string_view text, std::string_view marker);

}  // namespace pdfdrell::platform
