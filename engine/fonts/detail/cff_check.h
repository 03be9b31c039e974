// Whether a 'CFF ' table can be opened as a CFF font: the header, the four
// leading INDEXes within the table, and a Top DICT that names a non-empty
// CharStrings INDEX. The glyph programs themselves are not read.
#pragma once

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::detail {

bool opens_as_cff(ByteSpan table);

}  // namespace pdfdrell::fonts::detail
