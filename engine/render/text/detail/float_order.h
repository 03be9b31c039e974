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

inline float min_nan(float a, float b) noexcept { return std::fmin(a, b); }
inline float max_nan(float a, float b) noexcept { return std::fmax(a, b); }
inline double min_nan(double a, double b) noexcept { return std::fmin(a, b); }
inline double max_nan(double a, double b) noexcept { return std::fmax(a, b); }

}  // namespace pdfdrell::render::text_detail
