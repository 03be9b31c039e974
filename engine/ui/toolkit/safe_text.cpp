#include "engine/ui/toolkit/safe_text.h"

#include <algorithm>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::toolkit {

bool hidden_in_display(char32_t c) noexcept {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  if (c == 0x200e || c == 0x200f || c == 0x061c || c == 0x2028 || c == 0x2029) return true;
  if (c >= 0x202a && c <= 0x202e) return true;
  return c >= 0x2066 && c <= 0x2069;
}

std::string safe_display_text(std::string_view text, std::size_t max_characters) {
  std::string out;
  out.reserve(std::min(text.size(), max_characters * 4));
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < text.size() && kept < max_characters) {
    const char32_t c = next_code_point(text, at);
    if (hidden_in_display(c)) continue;
    append_utf8(out, c);
    ++kept;
  }
  return out;
}

}  // namespace pdfdrell::ui::toolkit
