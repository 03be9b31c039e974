// Trimming Unicode white space off UTF-8 text.
#pragma once

#include <string_view>

namespace pdfdrell::ui::canvas::detail {

std::string_view trim_white_space(std::string_view text);

}  // namespace pdfdrell::ui::canvas::detail
