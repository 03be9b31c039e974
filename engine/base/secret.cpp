#include "engine/base/secret.h"

#include <cstring>
#include <utility>

#include "engine/base/bytes.h"

namespace pdfdrell {

Secret::Secret(std::string_view value) {
  if (value.empty()) return;
  data_ = std::make_unique<char[]>(value.size());
  std::memcpy(data_.get(), value.data(), value.size());
  size_ = value.size();
}

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    clear();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void Secret::clear() noexcept {
  if (data_) secure_wipe(data_.get(), size_);
  data_.reset();
  size_ = 0;
}

}  // namespace pdfdrell
