#include "engine/ui/canvas/layout_words.h"

#include <cstdint>
#include <string>

namespace pdfdrell::ui::canvas {
namespace {

bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point that starts at `at` and its length; a malformed sequence
// reads as one byte that is not white space.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > s.size()) return {0xFFFD, 1};
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty()) {
    const auto [c, length] = decode(s, 0);
    if (!unicode_space(c)) break;
    s.remove_prefix(length);
  }
  while (!s.empty()) {
    // The last code point starts at the last byte that is not a continuation byte.
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const auto [c, length] = decode(s, start);
    if (start + length != s.size() || !unicode_space(c)) break;
    s.remove_suffix(length);
  }
  return s;
}

}  // namespace

std::optional<LayoutWord> parse_page_layout(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.empty()) return std::nullopt;
  std::string lower(t);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "single") return LayoutWord{false, false};
  if (lower == "continuous") return LayoutWord{false, true};
  if (lower == "two-up") return LayoutWord{true, true};
  if (lower == "two-page" || lower == "two-up-single") return LayoutWord{true, false};
  return std::nullopt;
}

}  // namespace pdfdrell::ui::canvas
