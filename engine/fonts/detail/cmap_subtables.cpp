#include "engine/fonts/detail/cmap_subtables.h"

#include <algorithm>

#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts::detail {

std::vector<CmapRecord> cmap_records(ByteSpan cmap) {
  std::vector<CmapRecord> records;
  auto count = read_u16(cmap, 2);
  if (!count) return records;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t at = 4 + i * 8;
    auto platform = read_u16(cmap, at);
    auto encoding = read_u16(cmap, at + 2);
    auto offset = read_u32(cmap, at + 4);
    if (!platform || !encoding || !offset) break;
    if (*offset == 0 || *offset >= cmap.size()) continue;
    records.push_back({*platform, *encoding, cmap.subspan(*offset)});
  }
  return records;
}

std::uint32_t cmap_subtable_glyph(ByteSpan subtable, std::uint32_t code) {
  auto format = read_u16(subtable, 0);
  if (!format) return 0;
  switch (*format) {
    case 0:
      if (code > 255) return 0;
      return read_u8(subtable, 6 + code).value_or(0);
    case 4:
    case 12:
      return Charmap(subtable, 0, 0, *format).glyph_of(code);
    case 6: {
      auto first = read_u16(subtable, 6);
      auto count = read_u16(subtable, 8);
      if (!first || !count || code < *first || code - *first >= *count) return 0;
      return read_u16(subtable, 10 + 2 * std::size_t{code - *first}).value_or(0);
    }
    case 13: {
      auto groups = read_u32(subtable, 12);
      if (!groups) return 0;
      std::size_t present = (subtable.size() - 16) / 12;
      std::size_t n = std::min<std::size_t>(*groups, present);
      for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t first = *read_u32(subtable, 16 + 12 * i);
        std::uint32_t last = *read_u32(subtable, 20 + 12 * i);
        if (code >= first && code <= last) return *read_u32(subtable, 24 + 12 * i);
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace pdfdrell::fonts::detail
