// Character data for text extraction, search and selection: UTF-8 walking and
// the few Unicode properties the reading order and the search rules rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pdfdrell::render::text_detail {

// The character at `pos` and the bytes it takes. A byte that does not start a
// well-formed sequence reads as U+FFFD and takes one byte, so every walk ends.
struct Utf8Char {
  char32_t cp;
  std::size_t size;
};
Utf8Char decode_utf8_at(std::string_view s, std::size_t pos) noexcept;

// Calls f(char32_t) for every character of `s`; stops early when f returns false
// (for functions returning bool).
template <class F>
void for_each_char(std::string_view s, F&& f) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const Utf8Char c = decode_utf8_at(s, pos);
    pos += c.size;
    if constexpr (std::is_same_v<decltype(f(c.cp)), bool>) {
      if (!f(c.cp)) return;
    } else {
      f(c.cp);
    }
  }
}

void append_utf8(std::string& out, char32_t cp);
std::size_t utf8_length(char32_t cp) noexcept;

// Unicode properties (ICU).
bool is_nsm(char32_t cp) noexcept;           // bidirectional class NSM
bool is_white_space(char32_t cp) noexcept;   // White_Space
bool is_alphabetic(char32_t cp) noexcept;    // Alphabetic
bool is_numeric(char32_t cp) noexcept;       // general category Nd, Nl or No
// The full lower-case mapping of one character, appended to `out`.
void append_full_lower(std::string& out, char32_t cp);
// General category Cc, Cf, Cs, Co, Cn, Zl, Zp, or Zs other than U+0020:
// characters that a quoted text shows as an escape.
bool is_unprintable(char32_t cp) noexcept;

// The right-to-left ranges: U+0590–U+08FF, U+FB1D–U+FDFF, U+FE70–U+FEFF,
// U+10800–U+10FFF, U+1E800–U+1EFFF.
constexpr bool is_rtl_char(char32_t c) noexcept {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

// Below U+0020 or U+007F to U+009F: not visible in a glyph's text.
constexpr bool is_control_char(char32_t c) noexcept {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether some character of `s` is not a control character.
bool has_visible_char(std::string_view s) noexcept;

// Whether `s` is empty after trimming White_Space from both ends.
bool is_blank(std::string_view s) noexcept;

// `s` in double quotes with backslash escapes (\t, \r, \n, \0, \", \\ and
// \u{hex} for other unprintable characters).
std::string quote_text(std::string_view s);

}  // namespace pdfdrell::render::text_detail
