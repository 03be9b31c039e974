#include "engine/platform/detail/attempt_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace pdfdrell::platform::detail {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
};

std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

void fill_random(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  for (int tries = 0; done < size && tries < 16; ++tries) {
    const ssize_t n = getrandom(out + done, size - done, 0);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) break;
  }
  if (done == size) return;
  std::random_device device;
  for (std::size_t i = done; i < size; ++i) out[i] = static_cast<std::uint8_t>(device());
}

}  // namespace

std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                      ByteSpan data) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
             k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le(data.data() + i, 8);
    s.v3 ^= m;
    for (int r = 0; r < c_rounds; ++r) s.round();
    s.v0 ^= m;
  }
  const std::uint64_t last =
      (std::uint64_t{data.size() & 0xFF} << 56) | load_le(data.data() + whole, data.size() - whole);
  s.v3 ^= last;
  for (int r = 0; r < c_rounds; ++r) s.round();
  s.v0 ^= last;
  s.v2 ^= 0xFF;
  for (int r = 0; r < d_rounds; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

AttemptRandom::AttemptRandom() {
  std::uint8_t key[16];
  fill_random(key, sizeof key);
  k0_ = load_le(key, 8);
  k1_ = load_le(key + 8, 8);
  secure_wipe(key, sizeof key);
}

std::uint64_t AttemptRandom::operator()(unsigned attempt) const {
  std::uint8_t message[8];
  for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(std::uint64_t{attempt} >> (8 * i));
  return siphash(1, 3, k0_, k1_, ByteSpan(message, sizeof message));
}

}  // namespace pdfdrell::platform::detail
