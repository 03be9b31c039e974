// ASCIIHex and ASCII base-85 text codecs.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/filters/filter_error.h"

namespace pdfdrell::filters {

// ">" ends the data; its absence is not an error. An odd last digit is a high nibble.
StageOutcome ascii_hex_decode(ByteSpan data, std::uint64_t limit);
// "~" ends the data; a leading "<~" is skipped; its absence is not an error.
StageOutcome ascii85_decode(ByteSpan data, std::uint64_t limit);

// Upper-case digits, 64 to a line, closed by ">". Never fails.
ByteVector ascii_hex_encode(ByteSpan data);
// Lines of at most 75 characters, closed by "~>". Never fails.
ByteVector ascii85_encode(ByteSpan data);

}  // namespace pdfdrell::filters
