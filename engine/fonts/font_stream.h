// The streams of a font (programs, CMaps, ToUnicode maps) decoded under the
// operation's decode budget, with per-filter allowances sized for fonts.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/bytes.h"
#include "engine/cos/decode_budget.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"

namespace pdfdrell::fonts {

// What a font reader needs to decode the font's streams: the document, the
// operation's budget, and whether the budget refused one of them.
struct FontStreamContext {
  const cos::Document& document;
  cos::DecodeBudget& budget;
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
