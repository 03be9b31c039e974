// The system clipboard's text. The window shell routes it to the window
// system's clipboard; without a window (headless passes) it stays inside the
// toolkit, which is enough for tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::ui::toolkit {

// Only during a pass (or between passes of a running toolkit).
void set_clipboard_text(std::string_view text);
// None when the clipboard holds no text.
std::optional<std::string> clipboard_text();

}  // namespace pdfdrell::ui::toolkit
