#include "engine/fonts/glyph_outline.h"

#include <algorithm>
#include <cmath>

#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/detail/hb_handles.h"
#include "engine/fonts/detail/outline_pen.h"

namespace pdfdrell::fonts {

namespace {

constexpr double kMaxCharAdvance = 2.0;
constexpr double kMaxGlyphAdvance = 8.0;

}  // namespace

bool has_font_header(ByteSpan program) {
  if (program.size() < 12) return false;
  auto version = detail::read_u32(program, 0);
  return version == 0x00010000u || version == table_tag("OTTO") || version == table_tag("true");
}

std::optional<OutlineFont> OutlineFont::open(ByteSpan program) {
  if (!has_font_header(program)) return std::nullopt;
  auto sfnt = SfntFont::parse(program);
  if (!sfnt) return std::nullopt;
  detail::HbFace face = detail::open_hb_face(program);
  detail::HbFont font = detail::open_hb_font(face.get());
  // Read by render and text threads at once: nothing may change it later.
  hb_font_make_immutable(font.get());
  return OutlineFont(*sfnt, std::shared_ptr<hb_font_t>(font.release(), hb_font_destroy));
}

double OutlineFont::units_per_em() const { return std::max<double>(sfnt_.units_per_em(), 1); }

std::optional<std::uint32_t> OutlineFont::glyph_count() const {
  auto maxp = sfnt_.table(table_tag("maxp"));
  if (!maxp || maxp->size() < 6) return std::nullopt;
  return detail::read_u16(*maxp, 4);
}

double OutlineFont::advance_units(std::uint32_t glyph) const {
  return sfnt_.advance_width(glyph).value_or(0);
}

namespace {

// `without_outline_too`: a glyph that draws nothing gives an empty outline
// instead of Missing.
Expected<GlyphOutline, ShapeFailure> draw_outline(const OutlineFont& font, std::uint32_t glyph,
                                                  double advance, bool without_outline_too) {
  detail::OutlinePen pen;
  pen.scale = 1 / font.units_per_em();
  detail::draw_glyph(font.hb_font(), glyph, pen);
  if (pen.calls == 0) {
    if (!without_outline_too) return make_unexpected(ShapeFailure::Missing);
    GlyphOutline empty;
    empty.advance = advance;
    empty.box = {0, 0, advance, 0};
    return empty;
  }
  pen.close();
  if (pen.overflow || pen.contours.size() > kGlyphContourLimit) {
    return make_unexpected(ShapeFailure::TooComplex);
  }

  GlyphOutline outline;
  outline.advance = advance;
  bool any = false;
  GlyphBox box{0, 0, advance, 0};
  for (const auto& contour : pen.contours) {
    for (const OutlinePoint& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return make_unexpected(ShapeFailure::Missing);
      if (!any) {
        box = {p.x, p.y, p.x, p.y};
        any = true;
      }
      box.x_min = std::min(box.x_min, p.x);
      box.y_min = std::min(box.y_min, p.y);
      box.x_max = std::max(box.x_max, p.x);
      box.y_max = std::max(box.y_max, p.y);
    }
  }
  outline.box = box;
  outline.contours = std::move(pen.contours);
  return outline;
}

}  // namespace

Expected<GlyphOutline, ShapeFailure> build_glyph_outline(const OutlineFont& font,
                                                         std::uint32_t glyph, double advance) {
  return draw_outline(font, glyph, advance, false);
}

Expected<GlyphOutline, ShapeFailure> glyph_outline_by_id(const OutlineFont& font,
                                                         std::uint32_t glyph) {
  auto count = font.glyph_count();
  if (!count || glyph >= *count) return make_unexpected(ShapeFailure::Missing);
  double advance = font.advance_units(glyph) / font.units_per_em();
  if (!std::isfinite(advance) || advance < 0 || advance > kMaxGlyphAdvance) {
    return make_unexpected(ShapeFailure::Missing);
  }
  // A glyph without an outline (a space) still has its advance.
  return draw_outline(font, glyph, advance, true);
}

Expected<GlyphOutline, ShapeFailure> glyph_outline_from_bytes(ByteSpan program,
                                                              std::uint32_t glyph) {
  auto font = OutlineFont::open(program);
  if (!font) return make_unexpected(ShapeFailure::NoFont);
  return glyph_outline_by_id(*font, glyph);
}

Expected<GlyphOutline, ShapeFailure> char_glyph_outline(ByteSpan program, char32_t c) {
  auto font = OutlineFont::open(program);
  if (!font) return make_unexpected(ShapeFailure::Missing);
  auto cmap = font->sfnt().table(table_tag("cmap"));
  if (!cmap || cmap->size() < 4) return make_unexpected(ShapeFailure::Missing);
  auto charmap = font->sfnt().charmap();
  if (!charmap) return make_unexpected(ShapeFailure::Missing);
  std::uint32_t glyph = charmap->glyph_of(c);
  if (glyph == 0 && c < 0x100 && charmap->is_symbol()) glyph = charmap->glyph_of(0xF000 + c);
  if (glyph == 0) return make_unexpected(ShapeFailure::Missing);
  double advance = font->advance_units(glyph) / font->units_per_em();
  if (!std::isfinite(advance) || !(advance > 0) || advance > kMaxCharAdvance) {
    return make_unexpected(ShapeFailure::Missing);
  }
  return build_glyph_outline(*font, glyph, advance);
}

}  // namespace pdfdrell::fonts
