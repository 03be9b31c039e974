#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/bytes.h"

namespace pdfdrell::filters::detail {

// What a walk over the segment headers of embedded JBIG2 data finds before
// any region is decoded.
struct Jbig2Survey {
  std::uint64_t segments = 0;
  std::optional<std::uint32_t> page_width;
  std::optional<std::uint32_t> page_height;  // none when striped with unknown height
  bool has_page_info = false;
  std::string error;  // a malformed header, in the decoder's words
};

// Counts the segments and reads the first page information segment.
void survey_jbig2(ByteSpan data, Jbig2Survey& survey);

}  // namespace pdfdrell::filters::detail
