// Hex helpers for the security handler's tests.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/ascii.h"
#include "engine/base/bytes.h"

namespace pdfdrell::crypt::test_support {

inline ByteVector from_hex(std::string_view hex) {
  ByteVector out;
  int high = -1;
  for (char c : hex) {
    const int v = hex_digit_value(static_cast<unsigned char>(c));
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string to_hex(ByteSpan bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

inline ByteVector bytes_of(std::string_view s) {
  ByteSpan b = as_bytes(s);
  return ByteVector(b.begin(), b.end());
}

}  // namespace pdfdrell::crypt::test_support
