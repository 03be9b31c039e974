// What a Windows build reads from the system programs that learn the user's
// SID (whoami.exe /user /fo csv /nh) and read a descriptor back (PowerShell).
// Pure text, so the rules are checked on every system.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform::detail {

// The SID in the last CSV field, or "whoami /user printed no SID".
Expected<std::string, SystemError> parse_whoami_sid(std::string_view output);
// Whether the text is "S-1-" and dash-separated groups of digits.
bool is_sid_text(std::string_view text);
// The descriptor line of the read-back script, or "PowerShell could not read
// the file's owner and access list".
Expected<std::string, SystemError> parse_acl_readback(std::string_view output);

}  // namespace pdfdrell::platform::detail
