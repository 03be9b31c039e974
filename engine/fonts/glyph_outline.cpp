#include "engine/fonts/glyph_outline.h"

#include "engine/fonts/detail/hb_handles.h"
#include "engine/fonts/detail/outline_draw.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

std::optional<GlyphOutline> glyph_outline_by_id(ByteSpan program, std::uint32_t glyph) {
  auto count = detail::maxp_glyph_count(program);
  if (!count) return std::nullopt;
  auto font = SfntFont::parse(program);
  detail::HbFace face = detail::open_hb_face(program);
  detail::HbFont hb_font = detail::open_hb_font(face.get());
  return detail::draw_glyph_outline(hb_font.get(), glyph, *count, font->units_per_em());
}

std::optional<GlyphOutline> char_glyph_outline(ByteSpan program, char32_t c) {
  auto font = SfntFont::parse(program);
  if (!font) return std::nullopt;
  auto charmap = font->charmap();
  if (!charmap) return std::nullopt;
  std::uint32_t glyph = charmap->glyph_of(c);
  if (glyph == 0 && charmap->is_symbol() && c <= 0xFF) glyph = charmap->glyph_of(0xF000 + c);
  if (glyph == 0) return std::nullopt;
  auto outline = glyph_outline_by_id(program, glyph);
  if (!outline || outline->advance > 2) return std::nullopt;
  return outline;
}

}  // namespace pdfdrell::fonts
