// Streams the writer makes itself (cross-reference and object streams).
#pragma once

#include "engine/base/bytes.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos::writer_detail {

// "Filter" /FlateDecode set in place (or appended), "DecodeParms" dropped, the
// bytes compressed into a buffer the stream owns.
Stream flate_stream(Dictionary dict, ByteSpan bytes);

}  // namespace pdfdrell::cos::writer_detail
