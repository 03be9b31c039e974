// One colour of the custom reading-colour mode, written "#rrggbb".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::render {

// Red, green and blue; the error names the role ("text", "background") and
// shows the input quoted: "invalid {role} colour {"input"}; expected #rrggbb
// (six hex digits, e.g. #00ff00)".
Expected<std::array<std::uint8_t, 3>, std::string> parse_hex_colour(std::string_view role,
                                                                    std::string_view input);

}  // namespace pdfdrell::render
