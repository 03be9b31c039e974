#include "engine/filters/detail/jbig2_segments.h"

namespace pdfdrell::filters::detail {
namespace {

constexpr unsigned kPageInformation = 48;
constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

void survey_jbig2(ByteSpan d, Jbig2Survey& s) {
  std::size_t pos = 0;
  while (pos < d.size()) {
    const std::size_t start = pos;
    auto need = [&](std::size_t n) { return d.size() - pos >= n; };
    if (!need(6)) {
      s.error = "truncated segment header at offset " + std::to_string(start);
      return;
    }
    const std::uint32_t number = be32(d.data() + pos);
    const std::uint8_t flags = d[pos + 4];
    const unsigned type = flags & 0x3F;
    const bool long_page = (flags & 0x40) != 0;
    pos += 5;
    std::uint64_t referred = d[pos] >> 5;
    if (referred == 7) {
      if (!need(4)) {
        s.error = "truncated segment header at offset " + std::to_string(start);
        return;
      }
      referred = be32(d.data() + pos) & 0x1FFFFFFF;
      pos += 4;
      const std::uint64_t retention = (referred + 1 + 7) / 8;
      if (d.size() - pos < retention) {
        s.error = "truncated segment header at offset " + std::to_string(start);
        return;
      }
      pos += static_cast<std::size_t>(retention);
    } else if (referred > 4) {
      s.error = "invalid referred-to segment count in segment " + std::to_string(number);
      return;
    } else {
      pos += 1;
    }
    const std::uint64_t ref_size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
    const std::uint64_t rest = referred * ref_size + (long_page ? 4 : 1) + 4;
    if (d.size() - pos < rest) {
      s.error = "truncated segment header at offset " + std::to_string(start);
      return;
    }
    pos += static_cast<std::size_t>(rest);
    const std::uint32_t length = be32(d.data() + pos - 4);
    ++s.segments;
    if (type == kPageInformation && !s.has_page_info) {
      if (length < 19 || !need(19)) {
        s.error = "truncated page information segment " + std::to_string(number);
        return;
      }
      s.has_page_info = true;
      s.page_width = be32(d.data() + pos);
      const std::uint32_t h = be32(d.data() + pos + 4);
      const bool striped = (d[pos + 17] & 0x80) != 0;
      if (h != 0xFFFFFFFF || !striped) s.page_height = h;
    }
    // Data of unknown length run to an end marker that only the decoder
    // finds; the count stops there.
    if (length == kUnknownLength) return;
    if (d.size() - pos < length) return;  // the decoder reports the short segment
    pos += length;
  }
}

}  // namespace pdfdrell::filters::detail
