// Encoding with one filter, for streams the system writes.
#pragma once

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/filter_error.h"
#include "engine/filters/filter_kind.h"

namespace pdfdrell::filters {

// Flate and LZW run the predictor of `params` first; the text codecs and
// RunLength ignore the parameters. Other kinds are Unsupported "encoding with
// {name}". Output size is not limited.
Expected<ByteVector, FilterError> encode_stream(const FilterKind& kind, const FilterParams& params,
                                                ByteSpan data);

}  // namespace pdfdrell::filters
