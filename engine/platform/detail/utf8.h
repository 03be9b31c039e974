// UTF-8 walking for the path and name rules, which look at characters, not bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::platform::detail {

struct DecodedChar {
  char32_t code_point;
  std::size_t length;  // bytes taken from the text
};

// The character starting at `at`, or none for a malformed, overlong or
// surrogate sequence.
std::optional<DecodedChar> decode_utf8_at(std::string_view text, std::size_t at);
bool is_valid_utf8(std::string_view text);
void append_utf8(std::string& out, char32_t code_point);
// The longest run of whole characters of a valid text within max_bytes.
std::string_view utf8_prefix(std::string_view valid_text, std::size_t max_bytes);

}  // namespace pdfdrell::platform::detail

namespace pdfdrell::platform::detail {

// The text with every malformed sequence replaced by U+FFFD, as programs'
// output is read.
std::string utf8_lossy(std::string_view bytes);

bool is_ascii_space(char c);
std::string_view trim_ascii_space(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace pdfdrell::platform::detail
