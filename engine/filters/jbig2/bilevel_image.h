// The input of every JBIG2 encoder.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"

namespace pdfdrell::filters {

// A bilevel image as PDF image data holds it: rows of ceil(width / 8) bytes,
// top to bottom, the first sample in the most significant bit, a 0 sample
// black. Bits after the last sample of a row and bytes after the last row are
// ignored.
struct BilevelImage {
  ByteSpan data;  // borrowed
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace pdfdrell::filters
