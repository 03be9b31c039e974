#pragma once

#include <cstdint>
#include <string>

namespace pdfdrell::filters::detail {

// The six bytes PDF treats as white space in ASCII filter data.
inline bool is_filter_space(std::uint8_t c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

// "0x" and two lower-case hexadecimal digits.
inline std::string hex_byte(std::uint8_t c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string{'0', 'x', kDigits[c >> 4], kDigits[c & 15]};
}

}  // namespace pdfdrell::filters::detail
