// The inline-image reader with the state of the content pass that calls it.
#pragma once

#include <cstddef>

#include "engine/content/detail/scan_state.h"
#include "engine/content/inline_image.h"

namespace pdfdrell::content::detail {

InlineImageRead read_inline_image(ByteSpan buffer, std::size_t begin, std::size_t after_bi,
                                  ScanState& scan);

}  // namespace pdfdrell::content::detail
