// Turning a stream into its decoded bytes: the filter chain read from /Filter
// and /DecodeParms, decoding within a limit, and new Flate streams.
//
// The filter service does the decoding; this layer decides what it is given
// and carries its failures out as CosError Decode. Every decode here caps its
// output at 1 GiB whatever the caller asks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"
#include "engine/filters/filter_error.h"
#include "engine/filters/filter_kind.h"

namespace pdfdrell::cos {

using filters::FilterKind;
using filters::FilterSpec;
using FilterChainSpecs = std::vector<FilterSpec>;

// The cap on any decode's output: 1 GiB.
inline constexpr std::uint64_t kMaxDecodedBytes = 1073741824;

// The CCITT fax parameters of a stream.
struct FaxParams {
  std::int64_t k = 0;
  std::int64_t columns = 1728;
  std::int64_t rows = 0;
  bool end_of_line = false;
  bool encoded_byte_align = false;
  bool end_of_block = true;
  bool black_is_1 = false;

  friend bool operator==(const FaxParams&, const FaxParams&) = default;
};

// Decoded bytes with what producing them cost.
struct DecodedData {
  ByteVector bytes;
  // Corrupt data was met and what was decoded before it was kept.
  bool damaged = false;
  // Bytes produced by all filters of the chain (the raw length without
  // filters), saturating.
  std::uint64_t counted = 0;
};

struct CountedDecodeFailure {
  filters::FilterError error;
  std::uint64_t counted = 0;
};

// The chain in /Filter order, parameters paired by position from
// /DecodeParms. "Crypt" steps are left out but keep their position. Values are
// read as they stand: an indirect parameter reads as its default.
FilterChainSpecs stream_filter_chain(const Stream& stream);

// The same, refusing a /Filter that is neither absent, null, a name nor an
// array of names (Unsupported "/Filter is not a name or an array of names").
Expected<FilterChainSpecs, filters::FilterError> checked_filter_chain(const Stream& stream);

// Whether the chain is one the engine can undo: the general filters, with
// JBIG2 or CCITT fax allowed as the last step.
bool is_decodable_chain(const Stream& stream);

// Lenient: corrupt data keeps what was decoded before it, silently.
Expected<ByteVector, CosError> decode_stream_data(const Stream& stream, std::uint64_t limit);
// Corrupt data is an error.
Expected<ByteVector, CosError> decode_stream_data_strict(const Stream& stream, std::uint64_t limit);
// Strict, undoing only the first filter; the result is still encoded by the others.
Expected<ByteVector, CosError> decode_first_filter(const Stream& stream, std::uint64_t limit);

// The decoders that decode budgets charge: `limit` bounds each filter's output
// and the whole chain's work.
Expected<DecodedData, CountedDecodeFailure> decode_counted(const Stream& stream,
                                                           std::uint64_t limit);
Expected<DecodedData, CountedDecodeFailure> decode_counted_strict(const Stream& stream,
                                                                  std::uint64_t limit);

// A stream owning the Flate compression of `bytes`. /Filter becomes
// /FlateDecode (in its old place when present), /DecodeParms is removed and
// /Length is left as given (writers set it).
Stream make_flate_stream(Dictionary dict, ByteSpan bytes);

}  // namespace pdfdrell::cos
