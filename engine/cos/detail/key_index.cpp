#include "engine/cos/detail/key_index.h"

#include <atomic>
#include <cstring>
#include <random>
#include <utility>

namespace pdfdrell::cos::detail {
namespace {

inline std::uint64_t mum(std::uint64_t a, std::uint64_t b) noexcept {
  unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t splitmix(std::uint64_t& state) noexcept {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// One system random value per process, then a counter through splitmix: each
// table gets its own key without a system call per table.
std::pair<std::uint64_t, std::uint64_t> fresh_hash_key() {
  static const std::uint64_t process_seed = [] {
    std::random_device rd;
    return (std::uint64_t{rd()} << 32) ^ rd();
  }();
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t state = process_seed ^ (counter.fetch_add(1, std::memory_order_relaxed) *
                                        0xD1B54A32D192ED03ull);
  std::uint64_t a = splitmix(state);
  std::uint64_t b = splitmix(state);
  return {a, b};
}

std::size_t capacity_for(std::size_t keys) {
  std::size_t cap = 16;
  while (cap < keys * 2) cap *= 2;  // load factor at most one half
  return cap;
}

}  // namespace

KeyIndex::KeyIndex(std::size_t expected) : slots_(capacity_for(expected)) {
  auto [a, b] = fresh_hash_key();
  k0_ = a;
  k1_ = b;
}

std::uint64_t KeyIndex::hash(std::string_view key) const noexcept {
  constexpr std::uint64_t p0 = 0xA0761D6478BD642Full, p1 = 0xE7037ED1A0B428DBull;
  std::uint64_t h = k0_ ^ mum(key.size() ^ p0, k1_);
  const char* p = key.data();
  std::size_t n = key.size();
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = mum(w ^ k1_ ^ p1, h ^ p0);
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  return mum(h ^ tail ^ p1, k1_ ^ (key.size() * p0));
}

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
