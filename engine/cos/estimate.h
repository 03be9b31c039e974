// An estimate of the memory an object holds, used to bound caches and the
// objects a writer keeps loaded.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// 56 bytes per value plus the bytes of strings, names and keys, 96 bytes per
// dictionary entry, and the raw data of a stream whose buffer is not
// `file_buffer` (stream data read from the document's own file costs
// nothing). Nesting deeper than 256 levels below `depth` gives the largest
// value. Sums saturate.
std::uint64_t estimated_write_size(const Object& object, const ByteVector* file_buffer,
                                   std::uint32_t depth = 0);

}  // namespace pdfdrell::cos
