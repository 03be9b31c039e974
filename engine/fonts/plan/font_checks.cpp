#include "engine/fonts/plan/font_checks.h"

#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/detail/cff_check.h"
#include "engine/base/utf8.h"
#include "engine/fonts/glyph_outline.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::uint16_t kRestrictedLicence = 0x0002;
constexpr std::uint16_t kPreviewAndPrint = 0x0004;
constexpr std::uint16_t kBitmapOnly = 0x0200;

std::optional<std::string> refuse(std::string_view message) { return std::string(message); }

bool table_at_least(const SfntFont& font, std::string_view tag, std::size_t size) {
  auto table = font.table(table_tag(tag));
  return table && table->size() >= size;
}

}  // namespace

std::optional<std::string> check_font_embeddable(ByteSpan font_file) {
  if (font_file.size() > kMaxEmbeddedFontBytes) return refuse("the selected font exceeds 16 MiB");
  auto font = SfntFont::parse(font_file);
  if (!has_font_header(font_file) || !font) {
    return refuse("select a standalone TrueType/OpenType font (not a font collection)");
  }
  if (table_at_least(*font, "fvar", 16)) {
    return refuse("select a static instance of this variable font before embedding");
  }

  auto cff = font->table(table_tag("CFF "));
  bool outlines = font->table(table_tag("glyf")).has_value() || (cff && detail::opens_as_cff(*cff));
  // Without a maxp glyph count nothing can be drawn or checked either.
  if (!outlines || !table_at_least(*font, "head", 54) || !table_at_least(*font, "hhea", 36) ||
      !font->table(table_tag("hmtx")) || !table_at_least(*font, "maxp", 6)) {
    return refuse("the selected font has no usable TrueType/CFF outlines and metrics");
  }

  if (auto os2 = font->table(table_tag("OS/2")); os2 && os2->size() >= 78) {
    std::uint16_t fs_type = detail::read_u16(*os2, 8).value_or(0);
    if (fs_type & (kRestrictedLicence | kPreviewAndPrint | kBitmapOnly)) {
      return refuse("this font's embedding permissions prohibit editable outline embedding");
    }
  }

  auto cmap = font->table(table_tag("cmap"));
  auto charmap = cmap && cmap->size() >= 4 ? font->charmap() : std::nullopt;
  std::size_t mapped = 0;
  if (charmap) {
    charmap->walk([&](CharmapEntry e) {
      if (e.glyph != 0) ++mapped;
      return mapped <= kMaxFontMappings;
    });
  }
  if (font->units_per_em() == 0 || mapped == 0) {
    return refuse("the selected font has no Unicode mapping or valid units per em");
  }
  if (mapped > kMaxFontMappings) {
    return refuse("the selected font has too many Unicode mappings for one PDF font");
  }

  std::uint32_t glyph_count = detail::read_u16(*font->table(table_tag("maxp")), 4).value_or(0);
  bool outside = false;
  charmap->walk([&](CharmapEntry e) {
    outside = e.glyph != 0 && e.glyph >= glyph_count;
    return !outside;
  });
  if (outside) return refuse("the selected font maps Unicode to a glyph outside its program");
  return std::nullopt;
}

bool font_covers_text(ByteSpan font_file, std::string_view text) {
  if (!has_font_header(font_file)) return false;
  auto font = SfntFont::parse(font_file);
  std::optional<Charmap> charmap;
  if (font) {
    auto cmap = font->table(table_tag("cmap"));
    if (cmap && cmap->size() >= 4) charmap = font->charmap();
  }
  bool covered = true;
  std::size_t at = 0;
  while (covered && at < text.size()) {
    char32_t c = next_code_point_bytewise(text, at);
    if (c == '\n' || c == '\r') continue;
    if (!charmap) return false;
    std::uint32_t glyph = charmap->glyph_of(c);
    if (glyph == 0 && c < 0x100 && charmap->is_symbol()) glyph = charmap->glyph_of(0xF000 + c);
    covered = glyph != 0;
  }
  return covered;
}

}  // namespace pdfdrell::fonts
