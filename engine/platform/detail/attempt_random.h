// Unpredictable numbers for temporary file names: SipHash-1-3 of the attempt
// number under a key from the system's random source, so a name cannot be
// guessed and planted in advance.
#pragma once

#include "engine/base/keyed_hash.h"

namespace pdfdrell::platform::detail {

class AttemptRandom {
 public:
  AttemptRandom();  // draws a fresh key, not the process's hash key
  std::uint64_t operator()(unsigned attempt) const;

 private:
  SipKey key_;
};

}  // namespace pdfdrell::platform::detail
