// UTF-8 reading with the Unicode practice of substituting maximal subparts:
// a truncated sequence gives one U+FFFD, an invalid lead byte its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdfdrell::cos::detail {

struct Utf8Step {
  char32_t code_point;  // U+FFFD when !valid
  std::size_t length;   // bytes consumed, at least 1
  bool valid;
};

// Reads one character at `pos` (pos < s.size()).
Utf8Step decode_utf8(std::string_view s, std::size_t pos) noexcept;
bool is_valid_utf8(std::string_view s) noexcept;
void append_utf8(std::string& out, char32_t cp);
// The text with every malformed stretch replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

}  // namespace pdfdrell::cos::detail
