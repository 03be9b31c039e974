// Warnings of operations that still succeed. The program's logger installs a
// sink at start-up; until then they go to standard error.
#pragma once

#include <string_view>

namespace pdfdrell::platform {

// `target` is the module path of the origin ("pdfdrell_platform::staging").
using WarningSink = void (*)(std::string_view target, std::string_view message);

// Installs the sink (nullptr restores standard error) and returns the old one.
WarningSink set_warning_sink(WarningSink sink);
void log_warning(std::string_view target, std::string_view message);

}  // namespace pdfdrell::platform
