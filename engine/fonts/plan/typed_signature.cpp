#include "engine/fonts/plan/typed_signature.h"

#include <algorithm>
#include <cmath>

#include "engine/fonts/detail/builtin_face_data.h"
#include "engine/fonts/detail/builtin_faces.h"
#include "engine/fonts/detail/outline_pen.h"
#include "engine/base/utf8.h"
#include "engine/fonts/detail/vertical_metrics.h"

namespace pdfdrell::fonts {

namespace {

// The fallback face is an upright sans-serif; sheared it sits better beside
// the handwriting.
constexpr double kFallbackSlant = 0.21;

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

struct SignatureFace {
  const detail::LoadedFace* loaded = nullptr;
  std::optional<Charmap> charmap;

  explicit SignatureFace(unsigned number) : loaded(detail::loaded_builtin_face(number)) {
    if (!loaded) return;
    auto cmap = loaded->outlines.sfnt().table(table_tag("cmap"));
    if (cmap && cmap->size() >= 4) charmap = loaded->outlines.sfnt().charmap();
  }

  std::uint32_t glyph_of(char32_t c) const {
    if (!charmap) return 0;
    std::uint32_t glyph = charmap->glyph_of(c);
    if (glyph == 0 && c < 0x100 && charmap->is_symbol()) glyph = charmap->glyph_of(0xF000 + c);
    return glyph;
  }
  double units_per_em() const { return loaded ? loaded->outlines.units_per_em() : 1; }
  std::optional<double> x_height() const {
    if (!loaded) return std::nullopt;
    return detail::vertical_metrics(loaded->outlines.sfnt()).x_height;
  }
};

const SignatureFace& handwriting_face() {
  static const SignatureFace face(detail::kDancingScriptFaceNumber);
  return face;
}
const SignatureFace& fallback_face() {
  static const SignatureFace face(detail::kInterFaceNumber);
  return face;
}

}  // namespace

std::optional<char32_t> first_unsupported_signature_character(std::string_view text) {
  const SignatureFace& handwriting = handwriting_face();
  const SignatureFace& fallback = fallback_face();
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = next_code_point_bytewise(text, at);
    if (is_white_space(c)) continue;
    if (handwriting.glyph_of(c) != 0 || fallback.glyph_of(c) != 0) continue;
    return c;
  }
  return std::nullopt;
}

TypedSignature typed_signature_outlines(std::string_view text) {
  std::vector<char32_t> characters;
  for_each_code_point_bytewise(text, [&](char32_t c) { characters.push_back(c); });
  if (characters.size() > kMaxSignatureCharacters) return {};

  const SignatureFace& handwriting = handwriting_face();
  const SignatureFace& fallback = fallback_face();
  double scale_d = 1 / handwriting.units_per_em();
  double scale_i = 1 / fallback.units_per_em();
  // The fallback face is brought to the handwriting face's x-height.
  auto x_height_d = handwriting.x_height();
  auto x_height_i = fallback.x_height();
  if (x_height_d && x_height_i && *x_height_d > 0 && *x_height_i > 0) {
    double ratio = (*x_height_d * scale_d) / (*x_height_i * scale_i);
    if (std::isfinite(ratio)) scale_i *= std::clamp(ratio, 0.5, 2.0);
  }

  detail::OutlinePen pen;
  pen.point_limit = kSignaturePointLimit;
  for (char32_t c : characters) {
    const SignatureFace* face = &handwriting;
    std::uint32_t glyph = handwriting.glyph_of(c);
    double scale = scale_d, slant = 0;
    if (glyph == 0) {
      face = &fallback;
      glyph = fallback.glyph_of(c);
      scale = scale_i, slant = kFallbackSlant;
    }
    if (glyph == 0) continue;
    pen.scale = scale;
    pen.slant = slant;
    detail::draw_glyph(face->loaded->outlines.hb_font(), glyph, pen);
    pen.close();
    pen.x_offset += face->loaded->outlines.advance_units(glyph) * scale;
  }
  pen.close();
  if (pen.overflow) return {};

  TypedSignature signature;
  signature.contours = std::move(pen.contours);
  signature.advance = pen.x_offset;
  if (handwriting.loaded) {
    detail::VerticalMetrics metrics = detail::vertical_metrics(handwriting.loaded->outlines.sfnt());
    signature.ascent = metrics.ascent * scale_d;
    signature.descent = metrics.descent * scale_d;
  }
  return signature;
}

}  // namespace pdfdrell::fonts
