// Unpredictable numbers for temporary file names: SipHash-1-3 of the attempt
// number under a key from the system's random source, so a name cannot be
// guessed and planted in advance.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"

namespace pdfdrell::platform::detail {

// SipHash with c compression and d finalisation rounds over a 128-bit key.
std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                      ByteSpan data);

class AttemptRandom {
 public:
  AttemptRandom();  // draws a fresh key
  std::uint64_t operator()(unsigned attempt) const;

 private:
  std::uint64_t k0_ = 0;
  std::uint64_t k1_ = 0;
};

}  // namespace pdfdrell::platform::detail
