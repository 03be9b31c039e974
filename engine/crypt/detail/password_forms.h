#pragma once

#include <string_view>

namespace pdfdrell::crypt::detail {

// Whether some character of the UTF-8 text (or an ill-formed sequence in it)
// has no PDFDocEncoding byte; such a password is also tried as raw bytes.
bool has_char_outside_pdfdoc(std::string_view text);

}  // namespace pdfdrell::crypt::detail
