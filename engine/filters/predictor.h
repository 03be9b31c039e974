// TIFF predictor 2 and PNG predictors 10 to 15, undone after Flate and LZW
// decoding and applied before Flate and LZW encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/filter_error.h"
#include "engine/filters/filter_kind.h"

namespace pdfdrell::filters {

// Row geometry of predicted data, checked.
struct PredictorLayout {
  std::uint64_t bits_per_component = 8;
  std::uint64_t colors = 1;
  std::uint64_t columns = 1;
  std::uint64_t bytes_per_pixel = 1;
  std::uint64_t row_bytes = 1;
  std::uint64_t samples_per_row = 1;

  // The error is the text the stage reports ("invalid Colors 0", ...).
  static Expected<PredictorLayout, std::string> from_params(const FilterParams& params);
};

// Undoes the predictor of `params` on the output of a Flate or LZW stage. On a
// bad row the outcome keeps the rows decoded before it; on bad parameters it
// keeps nothing. Errors are Corrupt for `filter_name`.
StageOutcome decode_predictor(const FilterParams& params, ByteVector data,
                              std::string_view filter_name);

// Runs the predictor over a stage's output, full or partial. A failed stage
// keeps its own error; a successful one takes the predictor's.
StageOutcome apply_stage_predictor(StageOutcome stage, const FilterParams& params,
                                   std::string_view filter_name);

// Predicts raw bytes ready for compression; Unsupported on bad parameters.
Expected<ByteVector, FilterError> encode_predictor(const FilterParams& params, ByteSpan raw);

// Appends the PNG type byte and `row` filtered with type 0 to 4 against `previous`
// (the previous raw row, at least as long as `row`).
void png_filter_row(std::uint8_t type, ByteSpan row, ByteSpan previous,
                    std::size_t bytes_per_pixel, ByteVector& out);

}  // namespace pdfdrell::filters
