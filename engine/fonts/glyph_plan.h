// Which Type 3 font and one-byte code each character gets when text is
// written with outlines taken from a font file (the invisible text layer of
// recognised pages): glyphs of one face are packed into as few fonts as the
// limits allow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/fonts/glyph_outline.h"

namespace pdfdrell::fonts {

inline constexpr std::size_t kMaxPlannedFonts = 10;
inline constexpr std::size_t kMaxPlannedGlyphs = 240;

struct PlannedGlyph {
  char32_t character;
  GlyphOutline outline;  // in em
};

struct PlannedFont {
  std::string face;
  std::vector<PlannedGlyph> glyphs;  // the code of a glyph is its position plus one
  // Left for the writer of the planned fonts.
  ByteVector written;
  std::optional<std::uint64_t> number;
};

// A font number with a code from 1 to 240.
using PlannedCode = std::pair<std::size_t, std::uint32_t>;

class GlyphPlan {
 public:
  // The latest font of the face with room, else a new one; (false, 10) when
  // the plan already has ten fonts.
  std::pair<bool, std::size_t> font_for_face(std::string_view face);
  // Nothing, with the outline dropped, when the plan is full.
  std::optional<PlannedCode> add_glyph(std::string_view face, char32_t c, GlyphOutline outline);
  // A "?" glyph for a character that cannot be planned: of the preferred font
  // when it has one, else of the face's font, taken from the face's program
  // when needed.
  std::optional<PlannedCode> fallback_glyph(std::string_view face, ByteSpan program,
                                            bool prefer_font, std::size_t preferred);

  const std::vector<PlannedFont>& fonts() const { return fonts_; }
  std::vector<PlannedFont>& fonts() { return fonts_; }

 private:
  std::optional<std::uint32_t> question_mark_code(std::size_t font) const;
  std::vector<PlannedFont> fonts_;
};

}  // namespace pdfdrell::fonts
