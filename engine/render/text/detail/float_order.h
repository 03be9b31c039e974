// Float comparisons that no NaN can upset: keys in the IEEE 754 total order
// (-NaN first, -0 before +0, +NaN last) and minimum and maximum that pass over
// a NaN operand.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace pdfdrell::render::text_detail {

constexpr std::int32_t total_order_key(float f) noexcept {
  const auto bits = std::bit_cast<std::int32_t>(f);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

constexpr bool total_less(float a, float b) noexcept {
  return total_order_key(a) < total_order_key(b);
}

// As std::fmin and std::fmax, but inline: these sit in the innermost loops.
template <class T>
constexpr T min_nan(T a, T b) noexcept {
  if (a != a) return b;
  if (b != b) return a;
  return b < a ? b : a;
}
template <class T>
constexpr T max_nan(T a, T b) noexcept {
  if (a != a) return b;
  if (b != b) return a;
  return a < b ? b : a;
}

}  // namespace pdfdrell::render::text_detail
