#include "engine/base/keyed_hash.h"

#include <array>
#include <chrono>
#include <random>

#include "engine/base/secure_random.h"

namespace pdfdrell {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  explicit SipState(SipKey key)
      : v0(key.k0 ^ 0x736f6d6570736575ULL),
        v1(key.k1 ^ 0x646f72616e646f6dULL),
        v2(key.k0 ^ 0x6c7967656e657261ULL),
        v3(key.k1 ^ 0x7465646279746573ULL) {}

  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m, int rounds) {
    v3 ^= m;
    for (int r = 0; r < rounds; ++r) round();
    v0 ^= m;
  }
  std::uint64_t finish(int rounds) {
    v2 ^= 0xFF;
    for (int r = 0; r < rounds; ++r) round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

std::uint64_t fallback_word() noexcept {
  try {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
  } catch (...) {
    // No source at all: the clock and the address space layout still differ
    // from one run to the next.
    static int anchor;
    return static_cast<std::uint64_t>(
               std::chrono::steady_clock::now().time_since_epoch().count()) ^
           reinterpret_cast<std::uintptr_t>(&anchor);
  }
}

}  // namespace

std::uint64_t siphash(int c_rounds, int d_rounds, SipKey key, ByteSpan data) noexcept {
  SipState s(key);
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(data.data() + i, 8), c_rounds);
  s.compress((std::uint64_t{data.size() & 0xFF} << 56) |
                 load_le(data.data() + whole, data.size() - whole),
             c_rounds);
  return s.finish(d_rounds);
}

SipKey random_sip_key() noexcept {
  std::array<std::uint8_t, 16> bytes{};
  SipKey key;
  if (fill_secure_random(bytes)) {
    key = SipKey{load_le(bytes.data(), 8), load_le(bytes.data() + 8, 8)};
  } else {
    key = SipKey{fallback_word(), fallback_word()};
  }
  secure_wipe(bytes.data(), bytes.size());
  return key;
}

const SipKey& process_hash_key() noexcept {
  static const SipKey key = random_sip_key();
  return key;
}

std::uint64_t keyed_hash(ByteSpan data) noexcept { return siphash(1, 3, process_hash_key(), data); }

// The same values as hashing the 8 or 16 little-endian bytes, without the
// byte loop.
std::uint64_t keyed_hash(std::uint64_t value) noexcept {
  SipState s(process_hash_key());
  s.compress(value, 1);
  s.compress(std::uint64_t{8} << 56, 1);
  return s.finish(3);
}

std::uint64_t keyed_hash(std::uint64_t first, std::uint64_t second) noexcept {
  SipState s(process_hash_key());
  s.compress(first, 1);
  s.compress(second, 1);
  s.compress(std::uint64_t{16} << 56, 1);
  return s.finish(3);
}

}  // namespace pdfdrell
