// The loaded built-in faces: parsed once and shared read-only.
#pragma once

#include <hb.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/fonts/builtin_face.h"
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

// Shapes the text as one buffer with the script and cluster level of the
// script face `face` (0 Arabic, 1 Hebrew, 2 Thai), drawing on `font`, whose
// scale is its units per em: the clusters in the shaper's (visual) order, or
// Missing when a glyph comes out as glyph 0.
Expected<std::vector<ShapedCluster>, ShapeFailure> shape_clusters(hb_font_t* font,
                                                                  std::uint16_t units_per_em,
                                                                  std::string_view text,
                                                                  bool right_to_left,
                                                                  std::uint8_t face);

}  // namespace pdfdrell::fonts::detail
