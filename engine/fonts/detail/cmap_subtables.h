// Every subtable of a 'cmap' table in the order of its encoding records, for
// the lookups that must try particular platforms and encodings in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::detail {

struct CmapRecord {
  std::uint16_t platform;
  std::uint16_t encoding;
  ByteSpan subtable;  // from its offset to the end of the table
};

// Records whose offset is 0 or outside the table are left out.
std::vector<CmapRecord> cmap_records(ByteSpan cmap);

// The glyph of a code in a subtable of format 0, 4, 6, 12 or 13; 0 when
// unmapped or when the subtable cannot be read.
std::uint32_t cmap_subtable_glyph(ByteSpan subtable, std::uint32_t code);

}  // namespace pdfdrell::fonts::detail
