#include "engine/fonts/shaping.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/base/utf8.h"
#include "engine/fonts/detail/bidi_runs.h"
#include "engine/fonts/detail/describe_char.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::string_view kRowLimitMessage = "shape one bounded text row at a time";
constexpr std::string_view kNoThaiMarksMessage =
    "the source subset has no Thai mark positioning (GPOS mark/mkmk); select its full font";
constexpr std::string_view kNoSubstitutionMessage =
    "the source subset has no contextual substitution tables; select its full font";
constexpr std::string_view kGeometryMessage = "shaped row exceeds its geometry budget";

std::string missing_glyph_message(char32_t c) {
  return "the full font lacks a required contextual glyph for " + detail::describe_char(c) +
         "; choose the complete source face";
}

// Thai above and below vowels, tone marks and SARA AM (which carries a mark):
// without GPOS mark positioning they collide with the consonant's other marks.
bool is_positioned_thai_mark(char32_t c) {
  return c == 0x0E31 || (c >= 0x0E33 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

// Scripts whose letters change form with their neighbours; no usable row can
// be drawn in them without GSUB.
bool needs_contextual_substitution(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x0DFF) || (c >= 0x0E80 && c <= 0x0FFF) ||
         (c >= 0x1780 && c <= 0x17FF);
}

template <class Predicate>
bool any_char(std::string_view text, Predicate predicate) {
  std::size_t at = 0;
  while (at < text.size()) {
    auto decoded = decode_utf8_at(text, at);
    if (decoded && predicate(decoded->code_point)) return true;
    at += decoded ? decoded->length : 1;
  }
  return false;
}

hb_script_t run_script(std::string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::size_t at = 0;
  while (at < text.size()) {
    auto decoded = decode_utf8_at(text, at);
    at += decoded ? decoded->length : 1;
    if (!decoded) continue;
    hb_script_t script = hb_unicode_script(unicode, decoded->code_point);
    if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) {
      return script;
    }
  }
  return HB_SCRIPT_INVALID;
}

struct HbBlobDeleter {
  void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
};
struct HbFaceDeleter {
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
};
struct HbFontDeleter {
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
};
struct HbBufferDeleter {
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};

// Shaping state of one row: the pen carries over from run to run.
struct RowShaper {
  hb_font_t* font;
  double units_per_em;
  ShapedRow row;
  std::size_t glyph_count = 0;  // may exceed what `row` keeps
  double pen = 0;

  // Shapes one run; an error message when a glyph is missing.
  std::optional<std::string> shape_run(std::string_view run_text, bool right_to_left) {
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
    hb_buffer_add_utf8(buffer.get(), run_text.data(), static_cast<int>(run_text.size()), 0,
                       static_cast<int>(run_text.size()));
    hb_buffer_set_direction(buffer.get(), right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer.get(), run_script(run_text));
    hb_shape(font, buffer.get(), nullptr, 0);

    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

    std::vector<std::size_t> clusters;
    clusters.reserve(count);
    for (unsigned i = 0; i < count; ++i) clusters.push_back(infos[i].cluster);
    std::sort(clusters.begin(), clusters.end());
    clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
    std::vector<bool> seen(clusters.size(), false);

    for (unsigned i = 0; i < count; ++i) {
      std::size_t cluster = infos[i].cluster;
      if (infos[i].codepoint == 0) {
        auto decoded = decode_utf8_at(run_text, cluster);
        return missing_glyph_message(decoded ? decoded->code_point : char32_t{0xFFFD});
      }
      auto index = static_cast<std::size_t>(
          std::lower_bound(clusters.begin(), clusters.end(), cluster) - clusters.begin());
      ShapedGlyph glyph;
      if (!seen[index]) {
        seen[index] = true;
        std::size_t end = index + 1 < clusters.size() ? clusters[index + 1] : run_text.size();
        end = std::min(end, run_text.size());
        if (cluster <= end && is_utf8_boundary(run_text, cluster) &&
            is_utf8_boundary(run_text, end)) {
          glyph.text = std::string(run_text.substr(cluster, end - cluster));
        }
      }
      glyph.x = pen + positions[i].x_offset / units_per_em;
      glyph.y = positions[i].y_offset / units_per_em;
      glyph.glyph_id = infos[i].codepoint;
      pen += positions[i].x_advance / units_per_em;
      // Past the budget only the count and the pen matter: the call fails.
      if (++glyph_count < kMaxShapedGlyphs) row.glyphs.push_back(std::move(glyph));
    }
    return std::nullopt;
  }
};

}  // namespace

Expected<ShapedRow, std::string> shape_text(ByteSpan font_program, std::string_view text,
                                            bool full_face) {
  if (text.size() > kMaxShapedRowBytes || text.find_first_of("\r\n") != std::string_view::npos) {
    return make_unexpected(std::string(kRowLimitMessage));
  }
  if (text.empty()) return ShapedRow{};

  auto font = SfntFont::parse(font_program);
  if (!font) return make_unexpected(message(font.error()));
  if (!full_face && any_char(text, is_positioned_thai_mark) &&
      !has_thai_mark_positioning(font_program)) {
    return make_unexpected(std::string(kNoThaiMarksMessage));
  }
  if (any_char(text, needs_contextual_substitution)) {
    auto gsub = font->table(table_tag("GSUB"));
    if (!gsub || gsub->size() < 10) return make_unexpected(std::string(kNoSubstitutionMessage));
  }

  // HarfBuzz reads the bytes in place; the blob does not outlive this call.
  std::unique_ptr<hb_blob_t, HbBlobDeleter> blob(
      hb_blob_create(reinterpret_cast<const char*>(font_program.data()),
                     static_cast<unsigned>(font_program.size()), HB_MEMORY_MODE_READONLY,
                     nullptr, nullptr));
  std::unique_ptr<hb_face_t, HbFaceDeleter> face(hb_face_create(blob.get(), 0));
  std::unique_ptr<hb_font_t, HbFontDeleter> hb_font(hb_font_create(face.get()));
  // Positions come back in the shaper's font units; they are turned into em
  // with the font's own unitsPerEm.
  auto shaper_units = static_cast<int>(hb_face_get_upem(face.get()));
  hb_font_set_scale(hb_font.get(), shaper_units, shaper_units);

  std::uint16_t units_per_em = font->units_per_em();
  RowShaper shaper{hb_font.get(), units_per_em == 0 ? 1.0 : static_cast<double>(units_per_em), {}};
  for (const detail::BidiRun& run : detail::visual_runs(text)) {
    if (auto failure = shaper.shape_run(text.substr(run.begin, run.end - run.begin),
                                        run.right_to_left)) {
      return make_unexpected(std::move(*failure));
    }
  }
  if (!std::isfinite(shaper.pen) || shaper.glyph_count >= kMaxShapedGlyphs) {
    return make_unexpected(std::string(kGeometryMessage));
  }
  shaper.row.advance = shaper.pen;
  return std::move(shaper.row);
}

}  // namespace pdfdrell::fonts
