#include "engine/filters/run_length.h"

#include <algorithm>

namespace pdfdrell::filters {
namespace {

constexpr std::string_view kFilter = "RunLengthDecode";

}  // namespace

StageOutcome run_length_decode(ByteSpan data, std::uint64_t limit) {
  StageOutcome result;
  ByteVector& out = result.output;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      data.size() > out.max_size() / 2 ? out.max_size() : data.size() * 2, limit)));
  auto over_limit = [&] {
    out = ByteVector();
    result.error = FilterError::output_limit(limit);
    return std::move(result);
  };
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::uint8_t n = data[pos++];
    if (n == 128) break;
    if (n < 128) {
      const std::size_t want = std::size_t{n} + 1;
      const std::size_t have = std::min(want, data.size() - pos);
      if (out.size() + have > limit) return over_limit();
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                 data.begin() + static_cast<std::ptrdiff_t>(pos + have));
      pos += have;
      if (have < want) {
        result.error = FilterError::corrupt(kFilter, "truncated literal run");
        return result;
      }
    } else {
      if (pos >= data.size()) {
        result.error = FilterError::corrupt(kFilter, "truncated repeat run");
        return result;
      }
      const std::size_t count = 257 - std::size_t{n};
      if (out.size() + count > limit) return over_limit();
      out.insert(out.end(), count, data[pos++]);
    }
  }
  return result;
}

ByteVector run_length_encode(ByteSpan data) {
  ByteVector out;
  out.reserve(data.size() + data.size() / 128 + 2);
  std::size_t pos = 0;
  const std::size_t size = data.size();
  while (pos < size) {
    std::size_t run = 1;
    while (run < 128 && pos + run < size && data[pos + run] == data[pos]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(data[pos]);
      pos += run;
      continue;
    }
    std::size_t end = pos + 1;
    while (end < size && end - pos < 128 && !(end + 1 < size && data[end] == data[end + 1])) ++end;
    out.push_back(static_cast<std::uint8_t>(end - pos - 1));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(end));
    pos = end;
  }
  out.push_back(128);
  return out;
}

}  // namespace pdfdrell::filters
