#include "engine/render/text/hex_colour.h"

#include "engine/render/text/detail/unicode.h"

namespace pdfdrell::render {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Expected<std::array<std::uint8_t, 3>, std::string> parse_hex_colour(std::string_view role,
                                                                    std::string_view input) {
  std::array<std::uint8_t, 3> rgb{};
  bool ok = input.size() == 7 && input[0] == '#';
  for (std::size_t k = 0; ok && k < 3; ++k) {
    const int hi = hex_digit(input[1 + 2 * k]);
    const int lo = hex_digit(input[2 + 2 * k]);
    ok = hi >= 0 && lo >= 0;
    if (ok) rgb[k] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  if (ok) return rgb;
  return make_unexpected("invalid " + std::string(role) + " colour " +
                         text_detail::quote_text(input) +
                         "; expected #rrggbb (six hex digits, e.g. #00ff00)");
}

}  // namespace pdfdrell::render
