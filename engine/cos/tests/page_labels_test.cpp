#include "engine/cos/page_labels.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdfdrell::cos {
namespace {

struct Case {
  std::uint64_t number;
  std::uint64_t budget;
  std::optional<std::string> out;
};

TEST(PageLabels, RomanNumerals) {
  const Case kCases[] = {
      {0, 10, ""},
      {4, 10, "iv"},
      {1994, 100, "mcmxciv"},
      {3999, 100, "mmmcmxcix"},
      {4000, 100, "mmmm"},
      {1024000, 2000, std::string(1024, 'm')},  // exactly the 1024-byte cap
      {1025000, 2000, std::nullopt},
      {1024001, 2000, std::nullopt},  // the final i would be byte 1025
      {1, 0, std::nullopt},
      {0, 0, ""},
      {8, 3, std::nullopt},  // viii
      {8, 4, "viii"},
      {1000000000, 1u << 30, std::nullopt},  // refused before a million m are made
      {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(roman_numeral(c.number, c.budget), c.out);
  }
}

TEST(PageLabels, LetterNumerals) {
  const Case kCases[] = {
      {0, 1, "a"},
      {1, 1, "a"},
      {26, 1, "z"},
      {27, 5, "aa"},
      {53, 5, "aaa"},
      {676, 100, std::string(26, 'z')},
      {677, 100, std::string(27, 'a')},
      {1, 0, std::nullopt},
      {52, 2, "zz"},
      {53, 2, std::nullopt},
      {26 * 1024, 5000, std::string(1024, 'z')},
      {26 * 1024 + 1, 5000, std::nullopt},
      {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(letter_numeral(c.number, c.budget), c.out);
  }
}

}  // namespace
}  // namespace pdfdrell::cos
