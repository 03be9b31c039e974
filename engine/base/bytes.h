// Byte buffers shared by every engine component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pdfdrell {

using ByteVector = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline ByteSpan as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string_view as_chars(ByteSpan b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Overwrites key material before its memory goes back to the allocator; the
// compiler may not drop it as a dead store.
void secure_wipe(void* data, std::size_t size) noexcept;
inline void secure_wipe(ByteVector& v) noexcept {
  secure_wipe(v.data(), v.size());
}

}  // namespace pdfdrell
