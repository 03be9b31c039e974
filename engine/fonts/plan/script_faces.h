// Arabic, Hebrew and Thai text, which the standard fonts cannot write, shaped
// with the script face of its script (slots 0 Arabic, 1 Hebrew, 2 Thai) into
// positioned glyphs grouped by the characters they stand for. A build without
// script faces answers NoFont and "not covered" throughout, and callers tell
// the user that such text cannot be written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"
#include "engine/fonts/builtin_face.h"
#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts {

using PositionedGlyph = ClusterGlyph;

// The glyph the Arabic (Hebrew) face gives the character (a symbol map also
// answers a character below 256 at U+F000 plus it); none without the face.
std::optional<std::uint32_t> arabic_face_glyph(char32_t c);
std::optional<std::uint32_t> hebrew_face_glyph(char32_t c);
// Whether the Thai face maps the character.
bool thai_face_covers(char32_t c);

// The clusters in visual order (for right-to-left text: decreasing source
// positions); NoFont without the slot's face, Missing when the face lacks a
// glyph for some character.
Expected<std::vector<ShapedCluster>, ShapeFailure> shape_with_script_face(std::string_view text,
                                                                         bool right_to_left,
                                                                         std::uint8_t slot);

}  // namespace pdfdrell::fonts
