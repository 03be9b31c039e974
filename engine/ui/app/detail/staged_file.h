// Writing a whole file through a temporary file in the same folder and a
// rename, so that a reader never sees half of it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::ui::app::detail {

// Creates the folder when missing. The error is a sentence for the user.
Expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view text);

}  // namespace pdfdrell::ui::app::detail
