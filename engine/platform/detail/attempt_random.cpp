#include "engine/platform/detail/attempt_random.h"

#include <array>

namespace pdfdrell::platform::detail {

AttemptRandom::AttemptRandom() : key_(random_sip_key()) {}

std::uint64_t AttemptRandom::operator()(unsigned attempt) const {
  std::array<std::uint8_t, 8> message{};
  for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(std::uint64_t{attempt} >> (8 * i));
  return siphash(1, 3, key_, message);
}

}  // namespace pdfdrell::platform::detail
