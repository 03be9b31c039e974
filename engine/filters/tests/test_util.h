// Small helpers shared by the filter tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::filters::testing {

inline ByteVector bytes(std::initializer_list<int> values) {
  ByteVector out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

inline ByteVector bytes(std::string_view text) {
  return ByteVector(text.begin(), text.end());
}

inline std::string text(const ByteVector& b) { return std::string(b.begin(), b.end()); }

// Deterministic pseudo-random bytes, so failures reproduce.
inline ByteVector noise(std::size_t n, std::uint32_t seed) {
  ByteVector out(n);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

}  // namespace pdfdrell::filters::testing
