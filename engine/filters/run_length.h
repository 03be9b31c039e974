// RunLength (PackBits) decoding and encoding.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::filters {

// Ends at the length byte 128 or at the end of the data.
StageOutcome run_length_decode(ByteSpan data, std::uint64_t limit);
// Runs of 2 to 128 equal bytes and literal runs, closed by 128. Never fails.
ByteVector run_length_encode(ByteSpan data);

}  // namespace pdfdrell::filters
