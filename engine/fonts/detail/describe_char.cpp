#include "engine/fonts/detail/describe_char.h"

#include <cstdio>

#include "engine/base/utf8.h"

namespace pdfdrell::fonts::detail {

std::string describe_char(char32_t c) {
  std::string out;
  append_utf8(out, c);
  char code[16];
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
  out += code;
  return out;
}

}  // namespace pdfdrell::fonts::detail
