#include "engine/fonts/builtin_face.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>

#include "engine/base/utf8.h"
#include "engine/fonts/detail/builtin_face_data.h"
#include "engine/fonts/detail/builtin_faces.h"
#include "engine/fonts/detail/hb_handles.h"
#include "engine/fonts/detail/outline_draw.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

namespace detail {

namespace {

constexpr unsigned kLoadedFaceCount = 4;  // the three script faces and Inter

struct FaceTable {
  std::array<std::optional<LoadedFace>, kLoadedFaceCount> faces;
};

const FaceTable& face_table() {
  // A function-local static is initialised once, with the other threads
  // waiting for it; the faces are never changed afterwards.
  static const FaceTable table = [] {
    FaceTable t;
    for (unsigned i = 0; i < kLoadedFaceCount; ++i) {
      ByteSpan bytes = builtin_face_bytes(i);
      auto font = SfntFont::parse(bytes);
      if (bytes.empty() || !font) continue;
      hb_face_t* face = open_hb_face(bytes).release();
      hb_face_make_immutable(face);
      t.faces[i] = LoadedFace{bytes, face, font->units_per_em(),
                              maxp_glyph_count(bytes).value_or(0)};
    }
    return t;
  }();
  return table;
}

}  // namespace

const LoadedFace* loaded_builtin_face(unsigned index) {
  if (index >= kLoadedFaceCount) return nullptr;
  const auto& face = face_table().faces[index];
  return face ? &*face : nullptr;
}

}  // namespace detail

namespace {

struct FaceInfo {
  std::string_view display_name;
  std::string_view script_tag;
};
constexpr FaceInfo kFaces[kBuiltinFaceCount] = {
    {"Arabic", "Arab"},
    {"Hebrew", "Hebr"},
    {"Thai", "Thai"},
};

}  // namespace

std::string_view builtin_face_display_name(std::uint8_t face) {
  return face < kBuiltinFaceCount ? kFaces[face].display_name : std::string_view{};
}

std::string_view builtin_face_script_tag(std::uint8_t face) {
  return face < kBuiltinFaceCount ? kFaces[face].script_tag : std::string_view{};
}

std::optional<ByteSpan> builtin_face_program(std::uint8_t face) {
  if (face >= kBuiltinFaceCount) return std::nullopt;
  const detail::LoadedFace* loaded = detail::loaded_builtin_face(face);
  if (!loaded) return std::nullopt;
  return loaded->program;
}

Expected<std::vector<ShapedCluster>, ThaiShapeError> shape_with_builtin_face(
    std::string_view text, int direction, std::uint8_t face) {
  const detail::LoadedFace* loaded =
      face < kBuiltinFaceCount ? detail::loaded_builtin_face(face) : nullptr;
  if (!loaded) return make_unexpected(ThaiShapeError::NoFace);
  std::vector<ShapedCluster> clusters;
  if (text.empty()) return clusters;
  // The shaper counts bytes in an int; no real text comes near that.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return make_unexpected(ThaiShapeError::CannotShow);
  }

  detail::HbFont font = detail::open_hb_font(loaded->face);
  detail::HbBuffer buffer(hb_buffer_create());
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_set_direction(buffer.get(), direction == 0 ? HB_DIRECTION_LTR : HB_DIRECTION_RTL);
  std::string_view tag = kFaces[face].script_tag;
  hb_buffer_set_script(buffer.get(), hb_script_from_string(tag.data(), static_cast<int>(tag.size())));
  hb_shape(font.get(), buffer.get(), nullptr, 0);

  unsigned count = 0;
  hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  double em = loaded->units_per_em == 0 ? 1.0 : loaded->units_per_em;

  std::vector<std::uint32_t> values;
  values.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    if (infos[i].codepoint == 0) return make_unexpected(ThaiShapeError::CannotShow);
    values.push_back(infos[i].cluster);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());

  for (unsigned i = 0; i < count; ++i) {
    std::uint32_t value = infos[i].cluster;
    if (i == 0 || infos[i - 1].cluster != value) {
      ShapedCluster cluster;
      cluster.face = face;
      auto next = std::upper_bound(values.begin(), values.end(), value);
      std::size_t end = next == values.end() ? text.size() : *next;
      if (value <= end && end <= text.size() && is_utf8_boundary(text, value) &&
          is_utf8_boundary(text, end)) {
        cluster.text = std::string(text.substr(value, end - value));
      }
      clusters.push_back(std::move(cluster));
    }
    ShapedCluster& cluster = clusters.back();
    cluster.glyphs.push_back({infos[i].codepoint, positions[i].x_offset / em + cluster.advance,
                              positions[i].y_offset / em});
    cluster.advance += positions[i].x_advance / em;
  }
  return clusters;
}

std::optional<GlyphOutline> builtin_glyph_outline(std::uint8_t face, std::uint32_t glyph) {
  const detail::LoadedFace* loaded =
      face < kBuiltinFaceCount ? detail::loaded_builtin_face(face) : nullptr;
  if (!loaded) return std::nullopt;
  detail::HbFont font = detail::open_hb_font(loaded->face);
  return detail::draw_glyph_outline(font.get(), glyph, loaded->glyph_count, loaded->units_per_em);
}

}  // namespace pdfdrell::fonts
