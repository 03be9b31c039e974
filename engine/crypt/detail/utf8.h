// UTF-8 decoding that never fails: passwords and names come from users and files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdfdrell::crypt::detail {

// Decodes the character at `pos` and moves `pos` past it. An ill-formed
// sequence gives U+FFFD for its maximal subpart (one replacement per broken
// sequence, as the Unicode standard recommends). `pos` must be below the size.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// The bytes read as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace pdfdrell::crypt::detail
