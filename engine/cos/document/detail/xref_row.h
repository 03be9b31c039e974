// Decoding the fields of one cross-reference stream row, shared by the
// section readers and the index.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/cos/document/xref.h"

namespace pdfdrell::cos::detail {

struct StreamRowFields {
  std::uint64_t type = 1;
  std::uint64_t second = 0;
  std::uint64_t third = 0;
};

// The three big-endian fields of the row at `p`. A type field of width 0
// means type 1; the other fields read 0 when their width is 0. Widths are at
// most 8, so no field overflows.
inline StreamRowFields read_stream_row(const std::uint8_t* p,
                                       const std::array<std::uint8_t, 3>& widths) noexcept {
  auto field = [](const std::uint8_t* q, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | q[i];
    return v;
  };
  StreamRowFields f;
  if (widths[0] != 0) f.type = field(p, widths[0]);
  f.second = field(p + widths[0], widths[1]);
  f.third = field(p + widths[0] + widths[1], widths[2]);
  return f;
}

inline std::uint16_t clamp_generation(std::uint64_t g) noexcept {
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(g, UINT16_MAX));
}

inline std::uint32_t clamp_u32(std::uint64_t v) noexcept {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX));
}

// The entry a stream row gives; none for an in-use row at offset 0 and for
// unknown types.
inline XrefEntry stream_row_entry(const StreamRowFields& f) noexcept {
  switch (f.type) {
    case 0:
      return XrefEntry::free(clamp_generation(f.third));
    case 1:
      if (f.second == 0) return XrefEntry::none();
      return XrefEntry::in_file(f.second, clamp_generation(f.third));
    case 2:
      return XrefEntry::in_object_stream(clamp_u32(f.second), clamp_u32(f.third));
    default:
      return XrefEntry::none();
  }
}

}  // namespace pdfdrell::cos::detail
