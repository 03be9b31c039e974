#include "engine/cos/page_labels.h"

#include <algorithm>
#include <string_view>

namespace pdfdrell::cos {

std::optional<std::string> roman_numeral(std::uint64_t number, std::uint64_t budget) {
  struct Row {
    std::uint64_t value;
    std::string_view text;
  };
  static constexpr Row kRows[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                  {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                  {5, "v"},    {4, "iv"},   {1, "i"}};
  budget = std::min(budget, kMaxNumeralBytes);
  std::string out;
  std::uint64_t rest = number;
  for (const Row& row : kRows) {
    const std::uint64_t repeat = rest / row.value;
    std::uint64_t bytes;
    if (__builtin_mul_overflow(repeat, row.text.size(), &bytes)) return std::nullopt;
    if (bytes > budget - out.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < repeat; ++i) out += row.text;
    rest %= row.value;
  }
  return out;
}

std::optional<std::string> letter_numeral(std::uint64_t number, std::uint64_t budget) {
  budget = std::min(budget, kMaxNumeralBytes);
  const std::uint64_t n = number == 0 ? 0 : number - 1;
  if (n / 26 >= budget) return std::nullopt;
  return std::string(static_cast<std::size_t>(n / 26 + 1), static_cast<char>('a' + n % 26));
}

}  // namespace pdfdrell::cos
