// UTF-8 reading and writing for text that comes from files and users: nothing
// here trusts a lead byte or reads past the text.
//
// Two replacement rules exist for malformed input, and callers keep the one
// their output depends on:
// - by maximal subpart (the Unicode standard's recommended practice): a
//   truncated or broken sequence gives one U+FFFD for its longest valid
//   prefix, and an invalid lead byte gives its own;
// - bytewise: every byte that starts no well-formed character gives one
//   U+FFFD, so a truncated three-byte sequence gives two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pdfdrell {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character read from a text.
struct Utf8Char {
  char32_t code_point;  // U+FFFD when !valid
  std::size_t length;   // bytes read, at least 1; for a malformed stretch its maximal subpart
  bool valid;
};

// The character at `pos`, which must be inside the text.
Utf8Char decode_utf8(std::string_view text, std::size_t pos) noexcept;
// The well-formed character at `at`; nothing when none starts there or `at`
// is past the end.
std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t at) noexcept;
bool is_valid_utf8(std::string_view text) noexcept;

// Surrogates and values above U+10FFFF, which UTF-8 cannot carry, are written
// as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The character at `pos` (inside the text), moving `pos` behind it; a
// malformed stretch reads as one U+FFFD by maximal subpart.
char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept;
// The text with each malformed stretch replaced by one U+FFFD, by maximal subpart.
std::string lossy_utf8(std::string_view bytes);

// As next_code_point, but a byte that starts no well-formed character reads as
// U+FFFD and is stepped over alone.
char32_t next_code_point_bytewise(std::string_view text, std::size_t& pos) noexcept;
// The text with every byte that starts no well-formed character replaced by U+FFFD.
std::string lossy_utf8_bytewise(std::string_view bytes);

// Calls `visit` with each character of the text, read as next_code_point_bytewise does.
template <class Visit>
void for_each_code_point_bytewise(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size()) visit(next_code_point_bytewise(text, at));
}

// True when `at` is 0, the size of the text, or a byte that is not a
// continuation byte.
bool is_utf8_boundary(std::string_view text, std::size_t at) noexcept;
// The longest run of whole characters of a valid text within `max_bytes`.
std::string_view utf8_prefix(std::string_view valid_text, std::size_t max_bytes) noexcept;

// Appends the UTF-16 units of one character (a surrogate pair above U+FFFF;
// surrogates and values above U+10FFFF as U+FFFD) and gives their count.
std::size_t append_utf16(std::u16string& out, char32_t code_point);
// UTF-16 units as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);
std::string utf16_to_utf8(std::span<const std::uint16_t> units);

}  // namespace pdfdrell
