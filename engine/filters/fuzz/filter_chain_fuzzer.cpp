// Chooses a filter chain and its parameters from the first bytes of the input
// and decodes the rest with it, leniently or strictly, within small limits.
// Also runs the CCITT and JBIG2 decoders when the chain says so.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/filters/ccitt.h"
#include "engine/filters/chain.h"
#include "engine/filters/jbig2.h"

using namespace pdfdrell;
using namespace pdfdrell::filters;

namespace {

constexpr std::uint64_t kLimit = 1 << 20;

FilterKind kind_from(std::uint8_t b) {
  static const FilterKind::Variant kKinds[] = {
      FilterKind::Flate, FilterKind::Lzw, FilterKind::AsciiHex, FilterKind::Ascii85,
      FilterKind::RunLength, FilterKind::Flate, FilterKind::Lzw, FilterKind::Dct,
  };
  return kKinds[b % 8];
}

FilterParams params_from(std::uint8_t p, std::uint8_t q) {
  static const std::int64_t kPredictors[] = {1, 1, 2, 10, 11, 12, 13, 14, 15, 15, 3, 1, 1, 1, 1, 1};
  static const std::int64_t kBits[] = {1, 2, 4, 8, 8, 16, 3, 8};
  FilterParams params;
  params.predictor = kPredictors[p & 15];
  params.colors = 1 + (p >> 4 & 3);
  params.bits_per_component = kBits[((p >> 6) & 3) | (q & 4)];
  params.columns = 1 + (q >> 3);
  params.early_change = q & 1;
  return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t header = data[0];
  const std::size_t count = header & 3;  // 0 to 3 stages
  const bool strict = header & 4;
  const bool image_mode = header & 8;
  const unsigned mode = header >> 4 & 3;
  std::size_t pos = 1;
  if (size < pos + count * 3) return 0;
  std::vector<FilterSpec> chain;
  for (std::size_t i = 0; i < count; ++i, pos += 3) {
    chain.push_back({kind_from(data[pos]), params_from(data[pos + 1], data[pos + 2])});
  }
  const ByteSpan body(data + pos, size - pos);

  switch (mode) {
    case 0: {
      std::optional<std::uint64_t> allowance;
      if (header & 0x40) allowance = 4 * kLimit;
      (void)decode_stream(chain, body, kLimit, allowance, strict, image_mode);
      break;
    }
    case 1: {
      std::uint64_t allowance = 4 * kLimit;
      (void)decode_stream_charged(chain, body, kLimit, allowance, strict);
      (void)decode_stream_charged(chain, body, kLimit, allowance, !strict);
      break;
    }
    case 2: {
      if (body.size() < 4) return 0;
      CcittParams p;
      p.k = static_cast<std::int8_t>(body[0]) % 3;
      p.columns = 1 + (body[1] << 3 | (body[2] & 7));
      p.end_of_line = body[2] & 8;
      p.encoded_byte_align = body[2] & 16;
      p.end_of_block = body[2] & 32;
      p.black_is_1 = body[2] & 64;
      p.rows = body[3] & 0x7F;
      std::uint64_t allowance = 4 * kLimit;
      (void)decode_ccitt(body.subspan(4), p, 1 + body[3], allowance);
      break;
    }
    default: {
      if (body.size() < 4) return 0;
      const std::uint32_t w = 1 + (body[0] << 2 | body[1] >> 6);
      const std::uint32_t h = 1 + (body[2] << 2 | body[3] >> 6);
      std::uint64_t allowance = 16 * kLimit;
      (void)decode_jbig2(body.subspan(4), std::nullopt, w, h, kLimit, allowance);
      break;
    }
  }
  return 0;
}
