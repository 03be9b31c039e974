#include "engine/base/secure_random.h"

#include <sys/random.h>

#include <cerrno>

#include "engine/base/bytes.h"

namespace pdfdrell {

bool fill_secure_random(std::span<std::uint8_t> out) noexcept {
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked (above 256 bytes, or when a
  // signal arrives); a bounded number of tries covers that.
  for (int attempt = 0; attempt < 16 && filled < out.size(); ++attempt) {
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (filled == out.size()) return true;
  secure_wipe(out.data(), out.size());
  return false;
}

}  // namespace pdfdrell
