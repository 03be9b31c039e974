// Key material that must not outlive its use: passwords in byte form, keys,
// digests on the way to a key, decrypted key blocks.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/base/bytes.h"

namespace pdfdrell::crypt::detail {

// A byte buffer that is overwritten with zeros when it dies or is replaced.
// append() never lets the vector reallocate on its own, which would hand an
// unwiped copy of the old contents back to the allocator.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size) : bytes_(size) {}
  explicit SecretBytes(ByteVector&& bytes) noexcept : bytes_(std::move(bytes)) {}
  explicit SecretBytes(ByteSpan bytes) : bytes_(bytes.begin(), bytes.end()) {}
  ~SecretBytes() { secure_wipe(bytes_); }

  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      secure_wipe(bytes_);
      bytes_ = std::move(other.bytes_);
    }
    return *this;
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  ByteSpan span() const { return bytes_; }
  ByteSpan first(std::size_t n) const { return span().first(n < size() ? n : size()); }

  void reserve(std::size_t capacity) {
    if (capacity <= bytes_.capacity()) return;
    ByteVector bigger;
    bigger.reserve(capacity);
    bigger.assign(bytes_.begin(), bytes_.end());
    secure_wipe(bytes_);
    bytes_.swap(bigger);
  }
  void append(ByteSpan more) {
    if (bytes_.size() + more.size() > bytes_.capacity()) {
      reserve(bytes_.size() + more.size() + bytes_.size());
    }
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  void append(std::uint8_t byte) { append(ByteSpan(&byte, 1)); }
  // Shortening keeps the dropped bytes in the vector's storage, so wipe them.
  void truncate(std::size_t size) {
    if (size >= bytes_.size()) return;
    secure_wipe(bytes_.data() + size, bytes_.size() - size);
    bytes_.resize(size);
  }
  // Hands the buffer to a caller that takes over wiping it.
  ByteVector release() { return std::exchange(bytes_, {}); }

 private:
  ByteVector bytes_;
};

}  // namespace pdfdrell::crypt::detail
