#include <algorithm>
#include <string>

#include "engine/filters/ascii.h"
#include "engine/filters/detail/text_helpers.h"

namespace pdfdrell::filters {
namespace {

constexpr std::string_view kFilter = "ASCII85Decode";
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

}  // namespace

StageOutcome ascii85_decode(ByteSpan data, std::uint64_t limit) {
  std::size_t skip = 0;
  while (skip < data.size() && detail::is_filter_space(data[skip])) ++skip;
  if (data.size() - skip >= 2 && data[skip] == '<' && data[skip + 1] == '~') skip += 2;
  const ByteSpan text = data.subspan(skip);

  StageOutcome result;
  ByteVector& out = result.output;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(text.size() / 5 * 4 + 4, limit)));

  auto corrupt = [&](std::string detail) {
    result.error = FilterError::corrupt(kFilter, std::move(detail));
    return std::move(result);
  };
  // Writes the first `n` bytes of `value`, most significant first.
  auto put = [&](std::uint64_t value, unsigned n) {
    if (out.size() + n > limit) {
      out = ByteVector();
      result.error = FilterError::output_limit(limit);
      return false;
    }
    for (unsigned i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
    return true;
  };

  std::uint64_t group = 0;
  unsigned digits = 0;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const std::uint8_t c = text[offset];
    if (c >= '!' && c <= 'u') {
      group = group * 85 + (c - '!');
      if (++digits == 5) {
        if (group > kMax32) {
          return corrupt("group ending at " + std::to_string(offset) + " exceeds 2^32");
        }
        if (!put(group, 4)) return result;
        group = 0;
        digits = 0;
      }
    } else if (c == 'z') {
      if (digits != 0) return corrupt("'z' inside a group at " + std::to_string(offset));
      if (!put(0, 4)) return result;
    } else if (c == '~') {
      break;
    } else if (!detail::is_filter_space(c)) {
      return corrupt("invalid character " + detail::hex_byte(c) + " at " + std::to_string(offset));
    }
  }
  if (digits == 1) return corrupt("final group has a single character");
  if (digits > 1) {
    for (unsigned i = digits; i < 5; ++i) group = group * 85 + 84;
    if (group > kMax32) return corrupt("final group exceeds 2^32");
    put(group, digits - 1);
  }
  return result;
}

ByteVector ascii85_encode(ByteSpan data) {
  ByteVector out;
  out.reserve(data.size() / 4 * 5 + data.size() / 60 + 8);
  std::size_t line = 0;
  auto put = [&](std::uint8_t c) {
    if (line == 75) {
      out.push_back('\n');
      line = 0;
    }
    out.push_back(c);
    ++line;
  };
  for (std::size_t i = 0; i < data.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, data.size() - i);
    std::uint32_t value = 0;
    for (std::size_t j = 0; j < 4; ++j) value = value << 8 | (j < n ? data[i + j] : 0);
    if (n == 4 && value == 0) {
      put('z');
      continue;
    }
    std::uint8_t digits[5];
    for (int j = 4; j >= 0; --j) {
      digits[j] = static_cast<std::uint8_t>(value % 85 + 33);
      value /= 85;
    }
    for (std::size_t j = 0; j < n + 1; ++j) put(digits[j]);
  }
  out.push_back('~');
  out.push_back('>');
  return out;
}

}  // namespace pdfdrell::filters
