#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/bytes.h"

namespace pdfdrell::filters::detail {

// T.6 coding of rows of ceil(width / 8) bytes in which 1 bits are black (fax
// convention), closed by EOFB. Nothing when the codec fails.
std::optional<ByteVector> g4_encode_rows(ByteSpan rows, std::uint32_t width, std::uint32_t height);

}  // namespace pdfdrell::filters::detail
