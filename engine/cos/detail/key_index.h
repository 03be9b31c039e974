// The hash index of a large dictionary: key bytes to entry position. Keys are
// hashed with the keyed hash (engine/base/keyed_hash.h) so that a hostile file
// cannot choose keys that all collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/cos/detail/small_bytes.h"

namespace pdfdrell::cos::detail {

class KeyIndex {
 public:
  // A table sized for `expected` keys.
  explicit KeyIndex(std::size_t expected);

  std::optional<std::size_t> find(std::string_view key) const noexcept;
  // The key must be absent.
  void insert(std::string_view key, std::size_t position);
  // Removes the key and lowers every stored position above the removed one, in
  // one pass over the table.
  void remove(std::string_view key, std::size_t position);

  std::size_t size() const noexcept { return used_; }

 private:
  static constexpr std::size_t kEmpty = ~std::size_t{0};
  struct Slot {
    SmallBytes key;
    std::size_t position = kEmpty;
  };

  std::uint64_t hash(std::string_view key) const noexcept;
  std::size_t mask() const noexcept { return slots_.size() - 1; }
  void grow();
  void place(SmallBytes&& key, std::size_t position);

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace pdfdrell::cos::detail
