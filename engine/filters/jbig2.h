// JBIG2Decode images (embedded organisation) decoded within an operation's
// allowance.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::filters {

// Rows of ceil(width / 8) bytes; JBIG2 white (0) gives 1 bits and black 0
// bits, padding bits 0. The page must be exactly width x height. The data are
// charged to `allowance` before parsing and the page before decoding; the
// decoder's memory comes out of what is left (at most 1 GiB at a time).
Expected<ByteVector, FilterError> decode_jbig2(ByteSpan data, std::optional<ByteSpan> globals,
                                               std::uint32_t width, std::uint32_t height,
                                               std::uint64_t limit, std::uint64_t& allowance);

}  // namespace pdfdrell::filters
