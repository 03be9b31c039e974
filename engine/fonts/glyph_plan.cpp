#include "engine/fonts/glyph_plan.h"

namespace pdfdrell::fonts {

std::pair<bool, std::size_t> GlyphPlan::font_for_face(std::string_view face) {
  for (std::size_t i = fonts_.size(); i-- > 0;) {
    if (fonts_[i].face == face && fonts_[i].glyphs.size() < kMaxPlannedGlyphs) return {true, i};
  }
  if (fonts_.size() >= kMaxPlannedFonts) return {false, kMaxPlannedFonts};
  fonts_.push_back(PlannedFont{std::string(face), {}, {}, std::nullopt});
  return {true, fonts_.size() - 1};
}

std::optional<PlannedCode> GlyphPlan::add_glyph(std::string_view face, char32_t c,
                                                GlyphOutline outline) {
  auto [found, font] = font_for_face(face);
  if (!found) return std::nullopt;
  fonts_[font].glyphs.push_back({c, std::move(outline)});
  return PlannedCode{font, static_cast<std::uint32_t>(fonts_[font].glyphs.size())};
}

std::optional<std::uint32_t> GlyphPlan::question_mark_code(std::size_t font) const {
  if (font >= fonts_.size()) return std::nullopt;
  const auto& glyphs = fonts_[font].glyphs;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].character == U'?') return static_cast<std::uint32_t>(i + 1);
  }
  return std::nullopt;
}

std::optional<PlannedCode> GlyphPlan::fallback_glyph(std::string_view face, ByteSpan program,
                                                     bool prefer_font, std::size_t preferred) {
  if (prefer_font) {
    if (auto code = question_mark_code(preferred)) return PlannedCode{preferred, *code};
  }
  const std::size_t fonts_before = fonts_.size();
  auto [found, font] = font_for_face(face);
  if (!found) return std::nullopt;
  if (auto code = question_mark_code(font)) return PlannedCode{font, *code};
  auto outline = char_glyph_outline(program, U'?');
  if (!outline) {
    // A font opened just for this glyph would stay behind empty.
    if (fonts_.size() > fonts_before) fonts_.pop_back();
    return std::nullopt;
  }
  fonts_[font].glyphs.push_back({U'?', std::move(*outline)});
  return PlannedCode{font, static_cast<std::uint32_t>(fonts_[font].glyphs.size())};
}

}  // namespace pdfdrell::fonts
