// The program's version; the engine reports the same text.
#pragma once

#include <string_view>

namespace pdfdrell::startup {

inline constexpr std::string_view kVersion = "0.21.1";
inline constexpr std::string_view kAppName = "Quib Rado";

inline std::string_view engine_version() { return kVersion; }

}  // namespace pdfdrell::startup
