// ASCII-only text steps for the names and tool output the platform code
// reads: Windows compares account names and section keys without regard to
// ASCII case and trims ASCII space only.
#pragma once

#include <string_view>

namespace pdfdrell::platform::detail {

bool is_ascii_space(char c);
std::string_view trim_ascii_space(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace pdfdrell::platform::detail
