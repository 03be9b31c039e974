// The faces built into the program for text the engine writes in scripts the
// standard fonts cannot draw. Each is loaded once, on first use, by whichever
// thread asks first, and then read concurrently without locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts {

// One byte, as callers store it.
enum class BuiltinFace : std::uint8_t { Arabic = 0, Hebrew = 1, Thai = 2 };

inline constexpr std::uint8_t kBuiltinFaceCount = 3;

// "Arabic", "Hebrew", "Thai"; empty for an index outside the table.
std::string_view builtin_face_display_name(std::uint8_t face);
// "Arab", "Hebr", "Thai"; empty for an index outside the table.
std::string_view builtin_face_script_tag(std::uint8_t face);

// The face's program, or nothing when the build did not receive it (or it
// does not read as a font).
std::optional<ByteSpan> builtin_face_program(std::uint8_t face);

struct ClusterGlyph {
  std::uint32_t glyph_id = 0;
  double x = 0;  // em from the cluster's origin
  double y = 0;
  friend bool operator==(const ClusterGlyph&, const ClusterGlyph&) = default;
};

// One cluster shaped with a built-in face.
struct ShapedCluster {
  std::vector<ClusterGlyph> glyphs;
  std::string text;    // empty when the cluster does not fall on character boundaries
  double advance = 0;  // em
  std::uint8_t face = 0;
  friend bool operator==(const ShapedCluster&, const ShapedCluster&) = default;
};

// Why Thai (or other built-in-face) text could not be shaped: the failure
// kinds of glyph outlines, passed on unchanged.
using ThaiShapeError = ShapeFailure;

// Shapes the whole text as one buffer with the face's script, left to right
// when `direction` is 0 and right to left otherwise, and returns the clusters
// in the shaper's output order. NoFace when the face is missing, CannotShow
// when any glyph comes out as glyph 0.
Expected<std::vector<ShapedCluster>, ThaiShapeError> shape_with_builtin_face(
    std::string_view text, int direction, std::uint8_t face);

// The outline of a glyph of a built-in face (glyph_outline_by_id on its
// program); nothing when the face is missing or the outline cannot be read.
std::optional<GlyphOutline> builtin_glyph_outline(std::uint8_t face, std::uint32_t glyph);

}  // namespace pdfdrell::fonts
