#include "engine/filters/jbig2/mq_encoder.h"

#include <utility>

namespace pdfdrell::filters {

const std::array<MqStateRow, 47> kMqStateTable = {{
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
}};

void mq_byte_out(MqEncoder& e) {
  std::uint8_t& b = e.out.back();
  if (b == 0xFF) {
    // After a 0xFF only 7 bits may follow, so that no marker code can appear.
    e.out.push_back(static_cast<std::uint8_t>(e.c >> 20));
    e.c &= 0xFFFFF;
    e.ct = 7;
    return;
  }
  if (e.c < 0x8000000) {
    e.out.push_back(static_cast<std::uint8_t>(e.c >> 19));
    e.c &= 0x7FFFF;
    e.ct = 8;
    return;
  }
  // Carry into the byte already written.
  ++b;
  if (b == 0xFF) {
    e.c &= 0x7FFFFFF;
    e.out.push_back(static_cast<std::uint8_t>(e.c >> 20));
    e.c &= 0xFFFFF;
    e.ct = 7;
  } else {
    e.out.push_back(static_cast<std::uint8_t>(e.c >> 19));
    e.c &= 0x7FFFF;
    e.ct = 8;
  }
}

ByteVector mq_flush(MqEncoder e) {
  // Pick the value in [C, C + A) with the most trailing 1 bits so that the
  // fewest bytes need to be written.
  const std::uint32_t t = e.c + e.a;
  e.c |= 0xFFFF;
  if (e.c >= t) e.c -= 0x8000;
  e.c <<= e.ct;
  mq_byte_out(e);
  e.c <<= e.ct;
  mq_byte_out(e);
  if (e.out.back() != 0xFF) e.out.push_back(0xFF);
  e.out.push_back(0xAC);
  ByteVector result(e.out.begin() + 1, e.out.end());
  return result;
}

namespace {

struct IntegerRange {
  std::uint32_t limit;       // first magnitude beyond this range
  std::uint32_t prefix;      // prefix bits after the sign
  unsigned prefix_length;
  unsigned value_bits;
  std::uint32_t offset;
};

constexpr IntegerRange kIntegerRanges[] = {
    {4, 0b0, 1, 2, 0},          {20, 0b10, 2, 4, 4},      {84, 0b110, 3, 6, 20},
    {340, 0b1110, 4, 8, 84},    {4436, 0b11110, 5, 12, 340},
};

}  // namespace

void encode_jbig2_integer(IntegerContexts& contexts, MqEncoder& e,
                          std::optional<std::int32_t> value) {
  unsigned prev = 1;
  auto code = [&](unsigned bit) {
    mq_encode(e, contexts[prev], static_cast<int>(bit));
    prev = prev < 256 ? (prev << 1) | bit : (((prev << 1) | bit) & 511) | 256;
  };
  // OOB is a negative zero.
  const bool negative = !value || *value < 0;
  const std::uint32_t magnitude =
      !value ? 0
             : (*value < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(*value))
                           : static_cast<std::uint32_t>(*value));
  code(negative ? 1 : 0);

  std::uint32_t prefix = 0b11111;
  unsigned prefix_length = 5;
  unsigned value_bits = 32;
  std::uint32_t offset = 4436;
  for (const IntegerRange& r : kIntegerRanges) {
    if (magnitude < r.limit) {
      prefix = r.prefix;
      prefix_length = r.prefix_length;
      value_bits = r.value_bits;
      offset = r.offset;
      break;
    }
  }
  for (unsigned i = prefix_length; i-- > 0;) code((prefix >> i) & 1);
  const std::uint32_t v = magnitude - offset;
  for (unsigned i = value_bits; i-- > 0;) code((v >> i) & 1);
}

void encode_symbol_id(std::span<MqContext> contexts, MqEncoder& e, std::uint32_t id,
                      unsigned code_length) {
  std::uint32_t prev = 1;
  for (unsigned i = code_length; i-- > 0;) {
    const std::uint32_t bit = (id >> i) & 1;
    mq_encode(e, contexts[prev], static_cast<int>(bit));
    prev = (prev << 1) | bit;
  }
}

}  // namespace pdfdrell::filters
