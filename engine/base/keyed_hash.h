// The hash of every table whose keys come from a file: object numbers,
// generations, byte offsets, names, character codes. A file cannot be built
// to make such keys collide, because the hash is keyed SipHash-1-3 under a
// key drawn once per process from the secure random source; std::hash is
// unseeded and the identity on integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/bytes.h"

namespace pdfdrell {

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash with c compression and d finalisation rounds over a 128-bit key.
std::uint64_t siphash(int c_rounds, int d_rounds, SipKey key, ByteSpan data) noexcept;

// A new key from the secure random source; when that fails, from
// std::random_device, so a key is always there (an unpredictable one is
// what matters, not the strength of a cryptographic secret).
SipKey random_sip_key() noexcept;

// The key of keyed_hash, drawn on first use.
const SipKey& process_hash_key() noexcept;

// SipHash-1-3 under the process key.
std::uint64_t keyed_hash(ByteSpan data) noexcept;
inline std::uint64_t keyed_hash(std::string_view text) noexcept { return keyed_hash(as_bytes(text)); }
std::uint64_t keyed_hash(std::uint64_t value) noexcept;
std::uint64_t keyed_hash(std::uint64_t first, std::uint64_t second) noexcept;

// The hasher for unordered containers of integers (of at most 64 bits) and
// texts.
struct KeyedHash {
  std::size_t operator()(std::uint64_t value) const noexcept {
    return static_cast<std::size_t>(keyed_hash(value));
  }
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(keyed_hash(text));
  }
};

template <class Key>
using KeyedSet = std::unordered_set<Key, KeyedHash>;
template <class Key, class Value>
using KeyedMap = std::unordered_map<Key, Value, KeyedHash>;

}  // namespace pdfdrell
