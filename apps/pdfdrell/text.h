// UTF-8 checks for texts that come from outside the program (arguments,
// environment, hand-over requests).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::startup {

bool is_valid_utf8(std::string_view bytes);
// Each invalid sequence becomes U+FFFD, so the result is always valid.
std::string to_valid_utf8(std::string_view bytes);
// The variable's value when it is set and valid UTF-8.
std::optional<std::string> environment_text(const char* name);

}  // namespace pdfdrell::startup
