// Bounds-checked big-endian reads over font tables. Every read outside the
// span answers nothing instead of touching memory beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::detail {

inline std::optional<std::uint8_t> read_u8(ByteSpan data, std::size_t at) {
  if (at >= data.size()) return std::nullopt;
  return data[at];
}

inline std::optional<std::uint16_t> read_u16(ByteSpan data, std::size_t at) {
  if (at > data.size() || data.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

inline std::optional<std::uint32_t> read_u32(ByteSpan data, std::size_t at) {
  if (at > data.size() || data.size() - at < 4) return std::nullopt;
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

// The bytes [at, at + size) when they lie inside `data`.
inline std::optional<ByteSpan> sub_span(ByteSpan data, std::size_t at, std::size_t size) {
  if (at > data.size() || data.size() - at < size) return std::nullopt;
  return data.subspan(at, size);
}

}  // namespace pdfdrell::fonts::detail
