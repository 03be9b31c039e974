#include "engine/fonts/pdf_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace pdfdrell::fonts {
namespace {

struct Case {
  double in;
  std::string_view out;
};

TEST(FormatPdfNumber, RoundsToThreeDecimalsWithoutTrailingZeros) {
  constexpr Case kCases[] = {
      {0.0, "0"},
      {-0.0, "0"},  // negative zero never shows its sign
      {0.0004999, "0"},
      {-0.0004999, "0"},
      {0.0005, "0.001"},  // the boundary is strict: 0.0005 itself is not tiny
      {-0.0005, "-0.001"},
      {1.0005, "1"},  // the double nearest 1.0005 lies just below it
      {1.0015, "1.002"},
      {0.0625, "0.062"},  // exact tie goes to the even digit
      {0.1875, "0.188"},
      {2.5, "2.5"},
      {-12.25, "-12.25"},
      {12.5, "12.5"},
      {3.0, "3"},
      {100.0, "100"},  // zeros before the point stay
      {-100.0, "-100"},
      {1234567.0, "1234567"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.3"},
      {999.9996, "1000"},
      {-999.9996, "-1000"},
      {-0.0006, "-0.001"},
      {0.0014, "0.001"},
      {1e20, "100000000000000000000"},  // never exponent form
      {-1e20, "-100000000000000000000"},
      {612.0, "612"},
      {0.707106781, "0.707"},
  };
  for (auto [in, out] : kCases) {
    SCOPED_TRACE(testing::Message() << in);
    EXPECT_EQ(format_pdf_number(in), out);
  }
}

TEST(FormatPdfNumber, ExtremesAndNonFiniteValues) {
  EXPECT_EQ(format_pdf_number(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(format_pdf_number(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format_pdf_number(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(format_pdf_number(std::numeric_limits<double>::denorm_min()), "0");

  std::string largest = format_pdf_number(std::numeric_limits<double>::max());
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.substr(0, 6), "179769");
  EXPECT_EQ(largest.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(format_pdf_number(-std::numeric_limits<double>::max()), "-" + largest);
}

}  // namespace
}  // namespace pdfdrell::fonts
