#include "engine/cos/detail/key_index.h"

#include <cstring>
#include <utility>

#include "engine/base/keyed_hash.h"

namespace pdfdrell::cos::detail {
namespace {

std::size_t capacity_for(std::size_t keys) {
  std::size_t cap = 16;
  while (cap < keys * 2) cap *= 2;  // load factor at most one half
  return cap;
}

}  // namespace

KeyIndex::KeyIndex(std::size_t expected) : slots_(capacity_for(expected)) {}

std::uint64_t KeyIndex::hash(std::string_view key) const noexcept { return keyed_hash(key); }

std::optional<std::size_t> KeyIndex::find(std::string_view key) const noexcept {
  if (used_ == 0) return std::nullopt;
  std::size_t i = hash(key) & mask();
  while (slots_[i].position != kEmpty) {
    std::string_view k = slots_[i].key.view();
    if (k.size() == key.size() && std::memcmp(k.data(), key.data(), k.size()) == 0)
      return slots_[i].position;
    i = (i + 1) & mask();
  }
  return std::nullopt;
}

void KeyIndex::place(SmallBytes&& key, std::size_t position) {
  std::size_t i = hash(key.view()) & mask();
  while (slots_[i].position != kEmpty) i = (i + 1) & mask();
  slots_[i].key = std::move(key);
  slots_[i].position = position;
}

void KeyIndex::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (Slot& s : old)
    if (s.position != kEmpty) place(std::move(s.key), s.position);
}

void KeyIndex::insert(std::string_view key, std::size_t position) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  place(SmallBytes(key), position);
  ++used_;
}

void KeyIndex::remove(std::string_view key, std::size_t position) {
  std::size_t i = hash(key) & mask();
  for (;;) {
    if (slots_[i].position == kEmpty) return;
    if (slots_[i].key.view() == key) break;
    i = (i + 1) & mask();
  }
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t hole = i;
  std::size_t j = i;
  for (;;) {
    j = (j + 1) & mask();
    if (slots_[j].position == kEmpty) break;
    std::size_t home = hash(slots_[j].key.view()) & mask();
    // Move j into the hole when its home does not lie cyclically in (hole, j].
    bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!between) {
      slots_[hole] = std::move(slots_[j]);
      hole = j;
    }
  }
  slots_[hole].key = SmallBytes();
  slots_[hole].position = kEmpty;
  --used_;
  for (Slot& s : slots_)
    if (s.position != kEmpty && s.position > position) --s.position;
}

}  // namespace pdfdrell::cos::detail
