// The decoding allowance of one operation: every stream it decodes is charged
// the bytes its filters produced, and once the allowance is spent further
// decodes are refused instead of running. An operation makes one budget,
// passes it by reference to each decode, and may read `refused` afterwards to
// tell the user that some content was skipped. A budget belongs to one
// operation on one thread.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {

inline constexpr std::uint64_t kDefaultDecodeBudget = 268435456;  // 256 MiB
inline constexpr std::uint64_t kDefaultDecodeCountLimit = 50000;
inline constexpr std::uint64_t kUnboundedDecode = std::numeric_limits<std::uint64_t>::max();

// Decoded bytes, and whether damage was met and what came before it kept.
struct BudgetedBytes {
  ByteVector bytes;
  bool damaged = false;
};

// One of the counted decoders of stream_decode.h.
using CountedDecoder = Expected<DecodedData, CountedDecodeFailure> (*)(const Stream&,
                                                                       std::uint64_t);

class DecodeBudget {
 public:
  static DecodeBudget create(std::uint64_t limit, std::uint64_t count_limit);
  // 256 MiB and a count limit of 50000.
  static DecodeBudget default_budget() {
    return create(kDefaultDecodeBudget, kDefaultDecodeCountLimit);
  }

  // The size the budget was made with, named in the error once it is spent.
  std::uint64_t limit() const noexcept { return limit_; }
  std::uint64_t remaining() const noexcept { return remaining_; }
  std::uint64_t count_limit() const noexcept { return count_limit_; }
  // Decodes refused because the budget was spent.
  std::uint64_t refused() const noexcept { return refused_; }
  // Carried for the operation's own bookkeeping; no decode reads it.
  KeyedSet<std::uint64_t>& seen() noexcept { return seen_; }

  // `decoder` runs under the smaller of the per-call limit and what is left.
  Expected<BudgetedBytes, CosError> decode_with(const Stream& stream, std::uint64_t per_call_limit,
                                                CountedDecoder decoder);
  // Lenient, with the parameters loaded through the document first.
  Expected<BudgetedBytes, CosError> decode_stream(const Document& document, const Stream& stream,
                                                  std::uint64_t per_call_limit);
  // Strict; only the budget (and the 1 GiB cap of every decode) bounds it.
  Expected<ByteVector, CosError> decode_stream_strict(const Document& document,
                                                     const Stream& stream);
  // Lenient; each filter may produce `per_filter_limit`, so the chain's
  // allowance grows with its number of filters.
  Expected<ByteVector, CosError> decode_stream_scaled(const Document& document,
                                                      const Stream& stream,
                                                      std::uint64_t per_filter_limit);
  // One result per stream among the object's values (a stream, or an array
  // of them, as a page's /Contents is); other values give none.
  std::vector<Expected<BudgetedBytes, CosError>> decode_content_streams(const Document& document,
                                                                        const Object& object);
  std::vector<Expected<ByteVector, CosError>> decode_contents(const Document& document,
                                                             const Object& object);

 private:
  DecodeBudget(std::uint64_t limit, std::uint64_t count_limit)
      : limit_(limit), remaining_(limit), count_limit_(count_limit) {}

  // The refusal once the budget is spent.
  CosError spent();

  KeyedSet<std::uint64_t> seen_;
  std::uint64_t limit_;
  std::uint64_t remaining_;
  std::uint64_t count_limit_;
  std::uint64_t refused_ = 0;
};

}  // namespace pdfdrell::cos
