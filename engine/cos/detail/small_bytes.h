// A 16-byte owned byte string for dictionary keys. Keys are short (Type,
// Length, MediaBox): up to 15 bytes stay inline, so a dictionary entry fits in
// 32 bytes and a linear key scan touches one cache line per two entries.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pdfdrell::cos::detail {

static_assert(std::endian::native == std::endian::little,
              "SmallBytes keeps its heap flag in the top byte of the size word");

class SmallBytes {
 public:
  static constexpr std::size_t kInline = 15;

  SmallBytes() noexcept { set_empty(); }
  explicit SmallBytes(std::string_view s) { assign(s); }
  SmallBytes(const SmallBytes& other) {
    if (other.is_inline())
      std::memcpy(raw_, other.raw_, sizeof raw_);
    else
      assign(other.view());
  }
  SmallBytes(SmallBytes&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.set_empty();
  }
  SmallBytes& operator=(const SmallBytes& other) {
    if (this != &other) {
      SmallBytes copy(other);
      swap(copy);
    }
    return *this;
  }
  SmallBytes& operator=(SmallBytes&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(raw_, other.raw_, sizeof raw_);
      other.set_empty();
    }
    return *this;
  }
  ~SmallBytes() { release(); }

  void swap(SmallBytes& other) noexcept {
    unsigned char tmp[16];
    std::memcpy(tmp, raw_, sizeof raw_);
    std::memcpy(raw_, other.raw_, sizeof raw_);
    std::memcpy(other.raw_, tmp, sizeof raw_);
  }

  std::size_t size() const noexcept {
    if (is_inline()) return kInline - raw_[15];
    return heap_size();
  }
  const char* data() const noexcept {
    return is_inline() ? reinterpret_cast<const char*>(raw_) : heap_ptr();
  }
  std::string_view view() const noexcept { return {data(), size()}; }

 private:
  static constexpr std::uint64_t kHeapFlag = std::uint64_t{0xFF} << 56;

  // Inline: bytes at [0, n) and raw_[15] = 15 - n (so 0..15). Heap: a pointer in
  // [0, 8) and the size in [8, 16) with its top byte 0xFF.
  bool is_inline() const noexcept { return raw_[15] <= kInline; }
  const char* heap_ptr() const noexcept {
    const char* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  std::size_t heap_size() const noexcept {
    std::uint64_t w;
    std::memcpy(&w, raw_ + 8, sizeof w);
    return static_cast<std::size_t>(w & ~kHeapFlag);
  }
  void set_empty() noexcept {
    raw_[0] = 0;
    raw_[15] = kInline;
  }
  void assign(std::string_view s) {
    if (s.size() <= kInline) {
      std::memcpy(raw_, s.data(), s.size());
      raw_[15] = static_cast<unsigned char>(kInline - s.size());
      return;
    }
    char* p = new char[s.size()];
    std::memcpy(p, s.data(), s.size());
    std::uint64_t w = std::uint64_t{s.size()} | kHeapFlag;
    std::memcpy(raw_, &p, sizeof p);
    std::memcpy(raw_ + 8, &w, sizeof w);
  }
  void release() noexcept {
    if (!is_inline()) delete[] heap_ptr();
  }

  alignas(8) unsigned char raw_[16];
};

}  // namespace pdfdrell::cos::detail
