#include "engine/fonts/plan/script_faces.h"

#include "engine/fonts/detail/builtin_faces.h"

namespace pdfdrell::fonts {

namespace {

std::optional<std::uint32_t> slot_glyph(std::uint8_t slot, char32_t c) {
  const detail::LoadedFace* face = detail::loaded_builtin_face(slot);
  if (!face) return std::nullopt;
  const SfntFont& sfnt = face->outlines.sfnt();
  auto cmap = sfnt.table(table_tag("cmap"));
  if (!cmap || cmap->size() < 4) return std::nullopt;
  auto charmap = sfnt.charmap();
  if (!charmap) return std::nullopt;
  std::uint32_t glyph = charmap->glyph_of(c);
  if (glyph == 0 && c < 0x100 && charmap->is_symbol()) glyph = charmap->glyph_of(0xF000 + c);
  if (glyph == 0) return std::nullopt;
  return glyph;
}

}  // namespace

std::optional<std::uint32_t> arabic_face_glyph(char32_t c) {
  return slot_glyph(static_cast<std::uint8_t>(BuiltinFace::Arabic), c);
}

std::optional<std::uint32_t> hebrew_face_glyph(char32_t c) {
  return slot_glyph(static_cast<std::uint8_t>(BuiltinFace::Hebrew), c);
}

bool thai_face_covers(char32_t c) {
  return slot_glyph(static_cast<std::uint8_t>(BuiltinFace::Thai), c).has_value();
}

Expected<std::vector<ShapedCluster>, ShapeFailure> shape_with_script_face(std::string_view text,
                                                                         bool right_to_left,
                                                                         std::uint8_t slot) {
  return shape_with_builtin_face(text, right_to_left ? 1 : 0, slot);
}

}  // namespace pdfdrell::fonts
