// The decode allowance of one operation on a document: every stream decoded
// for the operation is charged the bytes its filters produced, and once the
// allowance is spent further decodes are refused instead of run. A budget
// belongs to one operation on one thread.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/error.h"

namespace pdfdrell::fonts {

struct DecodeBudget {
  std::uint64_t limit = 268435456;
  std::uint64_t remaining = 268435456;
  std::uint64_t count_limit = 50000;
  std::uint64_t refused = 0;

  static DecodeBudget make(std::uint64_t limit, std::uint64_t count_limit) {
    return {limit, limit, count_limit, 0};
  }
  // 256 MiB of decoded output, count limit 50,000.
  static DecodeBudget default_budget() { return {}; }
  // No byte limit at all.
  static DecodeBudget unlimited() {
    return make(std::numeric_limits<std::uint64_t>::max(), 0);
  }

  // Decodes leniently with an output limit of `per_filter` for each filter of
  // the stream's chain (together at most the remaining bytes); the work is
  // charged to the budget. A decode refused because the budget is spent
  // raises `refused`.
  Expected<ByteVector, cos::CosError> decode_stream_scaled(const cos::Document& document,
                                                           const cos::Stream& stream,
                                                           std::uint64_t per_filter);
};

// What a font reader needs to decode the font's streams: the document, the
// operation's budget, and whether the budget refused one of them.
struct FontStreamContext {
  const cos::Document& document;
  DecodeBudget& budget;
  bool budget_refused = false;
};

// 128 KiB for each filter: the allowance of the font-file comparisons.
inline constexpr std::uint64_t kFontStreamPerFilter = 131072;
// 16 MiB for each filter: the allowance of font programs and CMaps read for
// editing.
inline constexpr std::uint64_t kFontProgramPerFilter = 16777216;

// Decodes through the budget at `per_filter` bytes for each filter; nothing
// on failure (the error is dropped), setting the context's flag when the
// budget refused the decode.
std::optional<ByteVector> decode_font_stream(FontStreamContext& context, const cos::Stream& stream,
                                             std::uint64_t per_filter = kFontStreamPerFilter);

}  // namespace pdfdrell::fonts
