#include <algorithm>
#include <string>

#include "engine/base/ascii.h"
#include "engine/filters/ascii.h"
#include "engine/filters/detail/text_helpers.h"

namespace pdfdrell::filters {
namespace {

constexpr std::string_view kFilter = "ASCIIHexDecode";

}  // namespace

StageOutcome ascii_hex_decode(ByteSpan data, std::uint64_t limit) {
  StageOutcome result;
  ByteVector& out = result.output;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(data.size() / 2, limit)));
  int high = -1;
  auto put = [&](std::uint8_t byte) {
    if (out.size() >= limit) {
      out = ByteVector();
      result.error = FilterError::output_limit(limit);
      return false;
    }
    out.push_back(byte);
    return true;
  };
  for (std::size_t offset = 0; offset < data.size(); ++offset) {
    const std::uint8_t c = data[offset];
    if (detail::is_filter_space(c)) continue;
    if (c == '>') break;
    const int v = hex_digit_value(c);
    if (v < 0) {
      result.error = FilterError::corrupt(
          kFilter, "invalid character " + detail::hex_byte(c) + " at offset " + std::to_string(offset));
      return result;
    }
    if (high < 0) {
      high = v;
    } else {
      if (!put(static_cast<std::uint8_t>(high << 4 | v))) return result;
      high = -1;
    }
  }
  if (high >= 0) put(static_cast<std::uint8_t>(high << 4));
  return result;
}

ByteVector ascii_hex_encode(ByteSpan data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  ByteVector out;
  out.reserve(data.size() * 2 + data.size() / 32 + 1);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i != 0 && i % 32 == 0) out.push_back('\n');
    out.push_back(static_cast<std::uint8_t>(kDigits[data[i] >> 4]));
    out.push_back(static_cast<std::uint8_t>(kDigits[data[i] & 15]));
  }
  out.push_back('>');
  return out;
}

}  // namespace pdfdrell::filters
