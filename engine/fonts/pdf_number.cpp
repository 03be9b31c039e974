#include "engine/fonts/pdf_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace pdfdrell::fonts {

std::string format_pdf_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Strict comparison: 0.0005 itself rounds away from zero below.
  if (std::fabs(value) < 0.0005) return "0";

  // to_chars with a precision rounds the exact binary value correctly, ties to
  // even, and never switches to exponent form in fixed notation. The largest
  // double has 309 integer digits.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::fixed, 3);
  if (ec != std::errc{}) return "0";  // cannot happen with this buffer size
  std::string text(buffer, end);

  if (auto point = text.find('.'); point != std::string::npos) {
    std::size_t last = text.find_last_not_of('0');
    text.erase(last == point ? point : last + 1);
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace pdfdrell::fonts
