#include "engine/filters/encode.h"

#include <string>

#include "engine/filters/ascii.h"
#include "engine/filters/flate.h"
#include "engine/filters/lzw.h"
#include "engine/filters/predictor.h"
#include "engine/filters/run_length.h"

namespace pdfdrell::filters {

Expected<ByteVector, FilterError> encode_stream(const FilterKind& kind, const FilterParams& params,
                                                ByteSpan data) {
  switch (kind.variant()) {
    case FilterKind::Flate:
    case FilterKind::Lzw: {
      auto predicted = encode_predictor(params, data);
      if (!predicted) return make_unexpected(std::move(predicted.error()));
      if (kind.variant() == FilterKind::Flate) return flate_encode(*predicted);
      return lzw_encode(*predicted, params.early_change);
    }
    case FilterKind::AsciiHex:
      return ascii_hex_encode(data);
    case FilterKind::Ascii85:
      return ascii85_encode(data);
    case FilterKind::RunLength:
      return run_length_encode(data);
    default:
      return make_unexpected(
          FilterError::unsupported("encoding with " + std::string(kind.canonical_name())));
  }
}

}  // namespace pdfdrell::filters
