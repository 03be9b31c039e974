// Glyph outlines in em, with curves flattened into straight segments: what
// Type 3 glyph procedures, appearance streams and line layout draw and
// measure, so that no font program has to be embedded for them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/fonts/sfnt.h"

struct hb_font_t;

namespace pdfdrell::fonts {

struct OutlinePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

struct GlyphBox {
  double x_min = 0;
  double y_min = 0;
  double x_max = 0;
  double y_max = 0;
  friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// Closed contours (the closing segment back to the first point is implied),
// the advance and the box of the points; a glyph without contours has the box
// (0, 0) to (advance, 0).
struct GlyphOutline {
  std::vector<std::vector<OutlinePoint>> contours;
  double advance = 0;
  GlyphBox box;
};

// Why a glyph could not be drawn or a text could not be shaped. Callers pass
// it on unchanged, so the numbers are part of the interface. NoFace and
// CannotShow are the names the Thai text code grew up with.
enum class ShapeFailure : std::uint8_t {
  NoFont = 0,      // the bytes are no usable font, or the face is absent
  Missing = 1,     // no mapping, no outline, a bad advance or coordinate
  TooComplex = 2,  // more points or contours than allowed
  NoFace = NoFont,
  CannotShow = Missing,
};

// A glyph never takes more than this many points, nor keeps more contours.
inline constexpr std::size_t kGlyphPointLimit = 4096;
inline constexpr std::size_t kGlyphContourLimit = 256;

// At least 12 bytes beginning with 00 01 00 00, "OTTO" or "true": a single
// TrueType or OpenType program. Collections ("ttcf") are not.
bool has_font_header(ByteSpan program);

// A program opened for drawing. The bytes must outlive it.
class OutlineFont {
 public:
  // Nothing when the header check or the table directory fails.
  static std::optional<OutlineFont> open(ByteSpan program);

  const SfntFont& sfnt() const { return sfnt_; }
  hb_font_t* hb_font() const { return font_.get(); }
  // unitsPerEm with 0 read as 1.
  double units_per_em() const;
  // The maxp glyph count; nothing without a maxp table of 6 bytes.
  std::optional<std::uint32_t> glyph_count() const;
  // The hmtx advance in font units, 0 when the font has none.
  double advance_units(std::uint32_t glyph) const;

 private:
  OutlineFont(SfntFont sfnt, std::shared_ptr<hb_font_t> font)
      : sfnt_(sfnt), font_(std::move(font)) {}
  SfntFont sfnt_;
  std::shared_ptr<hb_font_t> font_;
};

// The outline of the glyph the program's character map gives the character
// (under a symbol map also U+F000 plus a character below 256). Every failure
// is Missing, also an advance outside (0, 2] em.
Expected<GlyphOutline, ShapeFailure> char_glyph_outline(ByteSpan program, char32_t c);

// The outline of a glyph by number: Missing when the glyph is not below the
// maxp glyph count or its advance is not within [0, 8] em; a glyph without
// an outline (a space) gives no contours and the box (0, 0, advance, 0).
Expected<GlyphOutline, ShapeFailure> glyph_outline_by_id(const OutlineFont& font,
                                                         std::uint32_t glyph);

// The same from raw bytes; NoFont when they fail the header check.
Expected<GlyphOutline, ShapeFailure> glyph_outline_from_bytes(ByteSpan program,
                                                              std::uint32_t glyph);

// The common core: Missing without an outline or with a coordinate that is
// not finite, TooComplex over 4,096 points or 256 contours.
Expected<GlyphOutline, ShapeFailure> build_glyph_outline(const OutlineFont& font,
                                                         std::uint32_t glyph, double advance);

}  // namespace pdfdrell::fonts
