// Flate (zlib and raw deflate) decoding and encoding.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/bytes.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::filters {

// Inflates raw deflate data (no zlib wrapper). On damage the outcome keeps the
// bytes inflated before it; past `limit` it keeps nothing (OutputLimit).
StageOutcome inflate_raw(ByteSpan data, std::uint64_t limit);

// What the chain allows for the second, raw attempt at data that carry a zlib
// header but fail to inflate from the third byte. No limit means the attempt
// cannot be paid for: the stage then ends with BudgetSpent.
struct FlateRetry {
  std::optional<std::uint64_t> limit;
  bool attempted = false;  // set when the second attempt ran
};

// The Flate stage. The Adler-32 trailer is not checked and bytes after the end
// of the deflate data are ignored, as many writers get them wrong.
StageOutcome flate_decode(ByteSpan data, std::uint64_t limit, FlateRetry& retry);
// The same with a second attempt under the same limit.
StageOutcome flate_decode(ByteSpan data, std::uint64_t limit);

// A zlib stream of `data` at level 6. Never fails.
ByteVector flate_encode(ByteSpan data);

}  // namespace pdfdrell::filters
