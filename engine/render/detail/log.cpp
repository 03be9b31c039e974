#include "engine/render/detail/log.h"

#include <cstdio>

namespace pdfdrell::render::detail {

void log_error(std::string_view target, std::string_view message) noexcept {
  std::fprintf(stderr, "ERROR %.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace pdfdrell::render::detail
