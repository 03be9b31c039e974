// LZW as PDF uses it: codes most significant bit first, 9 to 12 bits wide.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::filters {

// The LZW stage; any nonzero early_change counts as 1. A missing end-of-data
// code is not an error.
StageOutcome lzw_decode(ByteSpan data, std::uint64_t limit, std::int64_t early_change);

// Codes that lzw_decode reads back with the same early_change. Never fails.
ByteVector lzw_encode(ByteSpan data, std::int64_t early_change);

}  // namespace pdfdrell::filters
