// A name typed as a signature, drawn as vector outlines in the built-in
// handwriting face (Dancing Script), with the built-in sans-serif face (Inter)
// leaning to the right for characters the handwriting face lacks. Callers
// scale and place the polygons as path operators or on screen.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts {

struct TypedSignature {
  // Closed polygons in em of the handwriting face, y upward, the text from
  // x = 0 on the baseline.
  std::vector<std::vector<OutlinePoint>> contours;
  double advance = 0;  // em
  double ascent = 0;   // of the handwriting face, em
  double descent = 0;  // negative
};

// Names longer than this many characters, or needing more points than the
// limit, give the empty signature.
inline constexpr std::size_t kMaxSignatureCharacters = 256;
inline constexpr std::size_t kSignaturePointLimit = 262144;

// Never fails: the empty result stands for a text too long or too complex.
// Characters neither face has are skipped.
TypedSignature typed_signature_outlines(std::string_view text);

// The first character, white space aside, that neither face can draw.
std::optional<char32_t> first_unsupported_signature_character(std::string_view text);

}  // namespace pdfdrell::fonts
