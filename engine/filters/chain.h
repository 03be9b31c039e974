// The driver that undoes a stream's filters in order within an output limit
// and an optional work allowance.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/filter_error.h"
#include "engine/filters/filter_kind.h"

namespace pdfdrell::filters {

using FilterChain = std::span<const FilterSpec>;

inline constexpr std::size_t kMaxChainLength = 8;

struct DecodeOutput {
  ByteVector data;
  // Some stage met damage in lenient mode and what it decoded before it was used.
  bool damaged = false;
  // Bytes produced by the stages (plus image-mode charges), saturating.
  std::uint64_t work = 0;
};

struct DecodeFailure {
  FilterError error;
  std::uint64_t work = 0;  // counted up to the failure
};

// Refuses chains longer than 8 and any entry that is not Flate, LZW,
// ASCIIHex, ASCII85 or RunLength (Unsupported with the filter's name).
Expected<void, FilterError> check_filter_chain(FilterChain chain);

// `limit` bounds every stage's output; `allowance` bounds the total work;
// `strict` makes damage an error; `image_mode` charges Flate stages up front so
// that one operation's image decoding stays bounded. The input is borrowed.
Expected<DecodeOutput, DecodeFailure> decode_stream(FilterChain chain, ByteSpan data,
                                                    std::uint64_t limit,
                                                    std::optional<std::uint64_t> allowance,
                                                    bool strict, bool image_mode);

// Strict, no allowance: for callers that must not keep damaged data.
Expected<ByteVector, FilterError> decode_stream_complete(FilterChain chain, ByteSpan data,
                                                         std::uint64_t limit);

// Image decoding charged to `allowance`, which belongs to one operation and
// shrinks with every call; once empty every further call fails with BudgetSpent.
Expected<ByteVector, FilterError> decode_stream_charged(FilterChain chain, ByteSpan data,
                                                        std::uint64_t limit,
                                                        std::uint64_t& allowance, bool strict);

}  // namespace pdfdrell::filters
