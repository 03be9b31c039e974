// The one way numbers are written into generated content streams and glyph
// procedures, so that a value always gets the same text wherever it appears.
#pragma once

#include <string>

namespace pdfdrell::fonts {

// At most three decimals, no trailing zeros or point; magnitudes below 0.0005
// (and negative zero) are written as "0". Ties at the third decimal go to the
// even digit on the exact value of the double. NaN and infinities come out as
// "NaN", "inf" and "-inf"; callers keep their values finite.
std::string format_pdf_number(double value);

}  // namespace pdfdrell::fonts
