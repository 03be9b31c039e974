// The numerals of page labels beyond decimal digits: lower-case roman numerals
// and letters. Callers upper-case them for the upper-case styles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pdfdrell::cos {

// No numeral is ever longer than this, whatever budget a caller gives.
inline constexpr std::uint64_t kMaxNumeralBytes = 1024;

// The roman numeral of `number` (0 gives the empty text; thousands are
// repeated m), or nothing when it would be longer than `budget` bytes. The
// budget is checked before each run is built, so a huge number costs nothing.
std::optional<std::string> roman_numeral(std::uint64_t number, std::uint64_t budget);

// a..z, then aa..zz, aaa...: the letter (number - 1) mod 26 repeated
// (number - 1) / 26 + 1 times (0 counts as 1), or nothing when longer than
// `budget` bytes.
std::optional<std::string> letter_numeral(std::uint64_t number, std::uint64_t budget);

}  // namespace pdfdrell::cos
