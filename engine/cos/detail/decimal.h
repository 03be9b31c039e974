// Unsigned decimal tokens of the file structure (object headers, table rows,
// startxref): an optional '+' and digits only, nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pdfdrell::cos::detail {

// The value of `token` when it is an optional '+' followed by at least one
// digit and the value does not pass `max`; nothing otherwise.
constexpr std::optional<std::uint64_t> parse_unsigned_decimal(
    std::string_view token, std::uint64_t max = UINT64_MAX) noexcept {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

// Digits only, at least one (no sign).
constexpr bool all_digits(std::string_view token) noexcept {
  if (token.empty()) return false;
  for (char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace pdfdrell::cos::detail
