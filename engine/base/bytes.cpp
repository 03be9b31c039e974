#include "engine/base/bytes.h"

#include <string.h>

namespace pdfdrell {

void secure_wipe(void* data, std::size_t size) noexcept {
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}

}  // namespace pdfdrell
