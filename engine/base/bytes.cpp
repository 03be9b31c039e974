#include "engine/base/bytes.h"

#include <openssl/crypto.h>

namespace pdfdrell {

void secure_wipe(void* data, std::size_t size) noexcept {
  // OPENSSL_cleanse writes through a volatile function pointer, so the stores
  // survive even when the buffer is freed right after (link-time optimisation
  // included).
  if (data != nullptr && size != 0) OPENSSL_cleanse(data, size);
}

}  // namespace pdfdrell
