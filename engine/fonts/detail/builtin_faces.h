// The loaded built-in faces: parsed once and shared read-only.
#pragma once

#include <hb.h>

#include <cstdint>
#include <optional>

#include "engine/base/bytes.h"
#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts::detail {

struct LoadedFace {
  ByteSpan program;
  hb_face_t* face;  // immutable, lives for the process
  std::uint16_t units_per_em;
  std::uint32_t glyph_count;  // 0 without a usable maxp table
  OutlineFont outlines;
};

// Face numbers as in builtin_face_data.h; nothing for a missing face.
const LoadedFace* loaded_builtin_face(unsigned index);

}  // namespace pdfdrell::fonts::detail
