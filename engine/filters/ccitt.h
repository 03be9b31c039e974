// CCITT fax images: decoding within an operation's allowance and Group 4
// encoding of bilevel images.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::filters {

// The DecodeParms of a CCITTFaxDecode stream.
struct CcittParams {
  std::int64_t k = 0;  // < 0 Group 4, 0 Group 3 1-D, > 0 Group 3 mixed
  std::int64_t columns = 1728;
  std::int64_t rows = 0;  // 0 or out of range: unknown
  bool end_of_line = false;
  bool encoded_byte_align = false;
  bool end_of_block = true;
  bool black_is_1 = false;

  friend bool operator==(const CcittParams&, const CcittParams&) = default;
};

// Bilevel rows of ceil(width / 8) bytes, most significant bit first, 1 white
// and 0 black, coded as T.6 from an all-white reference line and closed by
// EOFB. Decodes with K -1, Columns = width, Rows = height, other defaults.
Expected<ByteVector, FilterError> encode_ccitt_g4(ByteSpan image, std::uint32_t width,
                                                  std::uint32_t height);

// Rows of ceil(columns / 8) bytes, padding bits 0. The call is charged to
// `allowance` before decoding; damaged or short data give fewer rows, never
// an error.
Expected<ByteVector, FilterError> decode_ccitt(ByteSpan coded, const CcittParams& params,
                                               std::uint32_t height, std::uint64_t& allowance);

}  // namespace pdfdrell::filters
