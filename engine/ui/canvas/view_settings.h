// View settings of a tab that are not tab operations: the wheel's scroll
// speed. (The tab's own settings, set_page_layout, set_page_gaps and
// zoom_to_rect, are declared with the tab.)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pdfdrell::ui::canvas {

// "slow" 0, "normal" 1, "fast" 2, in any ASCII case; nothing otherwise.
std::optional<std::uint8_t> parse_scroll_speed(std::string_view text);
// Points scrolled per wheel line: 50, 100 or 200 (normal for an unknown speed).
float scroll_speed_points(std::uint8_t speed);

}  // namespace pdfdrell::ui::canvas
