// ASCII steps shared by the readers of PDF syntax, character maps and the
// platform's texts.
#pragma once

namespace pdfdrell {

// 0 to 15 for a hexadecimal digit of either case; -1 for any other byte.
constexpr int hex_digit_value(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace pdfdrell
