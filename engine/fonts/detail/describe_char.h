// How every message about one character names it.
#pragma once

#include <string>

namespace pdfdrell::fonts::detail {

// " (U+0E01)" style naming: the character itself, then its code in at least
// four upper-case hex digits.
std::string describe_char(char32_t c);

}  // namespace pdfdrell::fonts::detail
