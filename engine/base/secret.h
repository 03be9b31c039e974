// A password, token or key held in memory: move-only, wiped when dropped or
// moved from, and without any way to print it by accident. Only reveal()
// gives the bytes, for the one call that needs them.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace pdfdrell {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string_view value);
  ~Secret() { clear(); }

  Secret(Secret&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  std::string_view reveal() const { return {data_.get(), size_}; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // Wipes and forgets the value.
  void clear() noexcept;

 private:
  // One heap block that never grows, so no copy of the bytes is left behind.
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace pdfdrell
