#include "engine/fonts/detail/cff_check.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/fonts/detail/big_endian.h"

namespace pdfdrell::fonts::detail {

namespace {

constexpr int kCharStringsOperator = 17;
// A Top DICT of a real font holds a few dozen operands; far more is damage.
constexpr std::size_t kMaxDictOperands = 48;

std::optional<std::uint32_t> read_offset(ByteSpan data, std::size_t at, std::uint8_t size) {
  std::uint32_t value = 0;
  for (std::uint8_t i = 0; i < size; ++i) {
    auto b = read_u8(data, at + i);
    if (!b) return std::nullopt;
    value = (value << 8) | *b;
  }
  return value;
}

struct Index {
  std::uint32_t count = 0;
  std::size_t data_start = 0;  // of the object data, whose offsets count from 1
  std::uint8_t offset_size = 0;
  std::size_t offsets_at = 0;
  std::size_t end = 0;  // just past the INDEX
};

std::optional<Index> read_index(ByteSpan table, std::size_t at) {
  auto count = read_u16(table, at);
  if (!count) return std::nullopt;
  Index index;
  index.count = *count;
  if (*count == 0) {
    index.end = at + 2;
    return index;
  }
  auto offset_size = read_u8(table, at + 2);
  if (!offset_size || *offset_size < 1 || *offset_size > 4) return std::nullopt;
  index.offset_size = *offset_size;
  index.offsets_at = at + 3;
  index.data_start = index.offsets_at + std::size_t{*count + 1u} * *offset_size - 1;
  auto last = read_offset(table, index.offsets_at + std::size_t{*count} * *offset_size, *offset_size);
  if (!last || *last < 1) return std::nullopt;
  index.end = index.data_start + *last;
  if (index.end > table.size()) return std::nullopt;
  return index;
}

std::optional<ByteSpan> index_item(ByteSpan table, const Index& index, std::uint32_t item) {
  auto start = read_offset(table, index.offsets_at + std::size_t{item} * index.offset_size,
                           index.offset_size);
  auto end = read_offset(table, index.offsets_at + std::size_t{item + 1} * index.offset_size,
                         index.offset_size);
  if (!start || !end || *start < 1 || *end < *start) return std::nullopt;
  return sub_span(table, index.data_start + *start, *end - *start);
}

// The operand of the CharStrings operator in a DICT, when it has one.
std::optional<std::int64_t> charstrings_offset(ByteSpan dict) {
  std::vector<std::int64_t> operands;
  std::size_t at = 0;
  while (at < dict.size()) {
    std::uint8_t b0 = dict[at];
    if (b0 <= 21) {  // an operator
      int op = b0;
      ++at;
      if (b0 == 12) {
        if (at >= dict.size()) return std::nullopt;
        op = 1200 + dict[at++];
      }
      if (op == kCharStringsOperator) {
        if (operands.empty()) return std::nullopt;
        return operands.back();
      }
      operands.clear();
      continue;
    }
    if (operands.size() >= kMaxDictOperands) return std::nullopt;
    if (b0 == 28) {
      auto v = read_u16(dict, at + 1);
      if (!v) return std::nullopt;
      operands.push_back(static_cast<std::int16_t>(*v));
      at += 3;
    } else if (b0 == 29) {
      auto v = read_u32(dict, at + 1);
      if (!v) return std::nullopt;
      operands.push_back(static_cast<std::int32_t>(*v));
      at += 5;
    } else if (b0 == 30) {  // a real: nibbles up to an 0xF nibble
      ++at;
      bool done = false;
      while (at < dict.size() && !done) {
        std::uint8_t nibbles = dict[at++];
        done = (nibbles >> 4) == 0xF || (nibbles & 0xF) == 0xF;
      }
      if (!done) return std::nullopt;
      operands.push_back(0);
    } else if (b0 >= 32 && b0 <= 246) {
      operands.push_back(std::int64_t{b0} - 139);
      ++at;
    } else if (b0 >= 247 && b0 <= 250) {
      auto b1 = read_u8(dict, at + 1);
      if (!b1) return std::nullopt;
      operands.push_back((std::int64_t{b0} - 247) * 256 + *b1 + 108);
      at += 2;
    } else if (b0 >= 251 && b0 <= 254) {
      auto b1 = read_u8(dict, at + 1);
      if (!b1) return std::nullopt;
      operands.push_back(-(std::int64_t{b0} - 251) * 256 - *b1 - 108);
      at += 2;
    } else {
      return std::nullopt;  // 22 to 27, 31 and 255 are reserved
    }
  }
  return std::nullopt;
}

}  // namespace

bool opens_as_cff(ByteSpan table) {
  auto major = read_u8(table, 0);
  auto header_size = read_u8(table, 2);
  if (major != 1 || !header_size || *header_size < 4) return false;
  auto names = read_index(table, *header_size);
  if (!names) return false;
  auto top_dicts = read_index(table, names->end);
  if (!top_dicts || top_dicts->count == 0) return false;
  auto strings = read_index(table, top_dicts->end);
  if (!strings) return false;
  auto global_subrs = read_index(table, strings->end);
  if (!global_subrs) return false;
  auto top = index_item(table, *top_dicts, 0);
  if (!top) return false;
  auto offset = charstrings_offset(*top);
  if (!offset || *offset <= 0 || static_cast<std::uint64_t>(*offset) >= table.size()) return false;
  auto charstrings = read_index(table, static_cast<std::size_t>(*offset));
  return charstrings && charstrings->count > 0;
}

}  // namespace pdfdrell::fonts::detail
