// The few UTF-8 steps the font code needs; text reaching it is normally valid,
// but nothing here reads past the string or trusts a lead byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::fonts::detail {

void append_utf8(std::string& out, char32_t c);

// The character that starts at `at` and its length in bytes, or nothing when
// no well-formed character starts there.
struct DecodedChar {
  char32_t character;
  std::size_t length;
};
std::optional<DecodedChar> decode_utf8_at(std::string_view text, std::size_t at);

// The character at `at`, moving `at` behind it; a byte that starts no
// well-formed character reads as U+FFFD and is stepped over alone. Call only
// while `at` is inside the text.
char32_t next_char_lossy(std::string_view text, std::size_t& at);

// Calls `visit` with each character of the text, read as next_char_lossy does.
template <class Visit>
void for_each_char(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size()) visit(next_char_lossy(text, at));
}

// True when `at` is 0, the size of the text, or the first byte of a character.
bool is_char_boundary(std::string_view text, std::size_t at);

// " (U+0E01)" style naming that every message about a character uses: the
// character itself, then its code in at least four upper-case hex digits.
std::string describe_char(char32_t c);

}  // namespace pdfdrell::fonts::detail
