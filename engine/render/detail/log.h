// Log records of the render component until the program's logger is linked:
// one line on standard error with the level and the target.
#pragma once

#include <string_view>

namespace pdfdrell::render::detail {

void log_error(std::string_view target, std::string_view message) noexcept;

}  // namespace pdfdrell::render::detail
