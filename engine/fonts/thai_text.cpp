#include "engine/fonts/thai_text.h"

#include <algorithm>

#include "engine/base/utf8.h"
#include "engine/fonts/detail/thai_shaping.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::fonts {

namespace detail {

namespace {

constexpr std::uint8_t kThaiFace = static_cast<std::uint8_t>(BuiltinFace::Thai);

bool has_thai(std::string_view text) {
  bool found = false;
  for_each_code_point_bytewise(text, [&](char32_t c) { found = found || is_thai_character(c); });
  return found;
}

// Every CR and every LF ends a line and belongs to none.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

const ThaiShaping& builtin_thai_shaping() {
  static const ThaiShaping shaping{
      [](std::string_view run) { return shape_with_builtin_face(run, 0, kThaiFace); },
      [](std::uint8_t face, std::uint32_t glyph) { return builtin_glyph_outline(face, glyph); },
  };
  return shaping;
}

Expected<std::vector<ThaiRun>, ThaiShapeError> shape_thai_text(const ThaiShaping& shaping,
                                                              std::string_view text) {
  std::vector<ThaiRun> runs;
  std::size_t at = 0;
  std::size_t run_start = 0;
  bool run_is_thai = false;
  auto close_run = [&](std::size_t end) -> std::optional<ThaiShapeError> {
    std::string_view run = text.substr(run_start, end - run_start);
    if (!run_is_thai) {
      runs.push_back(ThaiRun::plain(std::string(run)));
      return std::nullopt;
    }
    auto clusters = shaping.shape(run);
    if (!clusters) return clusters.error();
    runs.push_back(ThaiRun::shaped(std::move(*clusters)));
    return std::nullopt;
  };
  while (at < text.size()) {
    std::size_t start = at;
    bool thai = is_thai_character(next_code_point_bytewise(text, at));
    if (start == 0) {
      run_is_thai = thai;
    } else if (thai != run_is_thai) {
      if (auto error = close_run(start)) return make_unexpected(*error);
      run_start = start;
      run_is_thai = thai;
    }
  }
  if (!text.empty()) {
    if (auto error = close_run(text.size())) return make_unexpected(*error);
  }
  return runs;
}

std::optional<std::string> check_thai_text(const ThaiShaping& shaping, std::string_view text) {
  for (std::string_view line : split_lines(text)) {
    if (!has_thai(line)) continue;
    auto runs = shape_thai_text(shaping, line);
    if (!runs) return thai_error_text(runs.error(), line);
  }
  return std::nullopt;
}

std::optional<char32_t> first_undrawable_character(const ThaiShaping& shaping,
                                                   std::string_view text) {
  bool thai_fails = has_thai(text) && !shape_thai_text(shaping, text);
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = next_code_point_bytewise(text, at);
    if (c == U'\t') continue;
    if (is_thai_character(c)) {
      if (thai_fails) return c;
      continue;
    }
    if (!win_ansi_byte(c)) return c;
  }
  return std::nullopt;
}

std::optional<char32_t> first_undrawable_character_by_line(const ThaiShaping& shaping,
                                                           std::string_view text) {
  for (std::string_view line : split_lines(text)) {
    if (auto c = first_undrawable_character(shaping, line)) return c;
  }
  return std::nullopt;
}

std::optional<std::pair<double, double>> thai_text_extent(const ThaiShaping& shaping,
                                                          std::string_view text) {
  if (!has_thai(text)) return std::nullopt;
  auto runs = shape_thai_text(shaping, text);
  if (!runs) return std::nullopt;
  std::optional<std::pair<double, double>> extent;
  for (const ThaiRun& run : *runs) {
    for (const ShapedCluster& cluster : run.clusters) {
      for (const ClusterGlyph& glyph : cluster.glyphs) {
        auto outline = shaping.outline(cluster.face, glyph.glyph_id);
        if (!outline) return std::nullopt;
        if (outline->contours.empty()) continue;
        double low = outline->box.y_min + glyph.y;
        double high = outline->box.y_max + glyph.y;
        if (!extent) {
          extent = {low, high};
        } else {
          extent->first = std::min(extent->first, low);
          extent->second = std::max(extent->second, high);
        }
      }
    }
  }
  return extent;
}

}  // namespace detail

Expected<std::vector<ThaiRun>, ThaiShapeError> shape_thai_text(std::string_view text) {
  return detail::shape_thai_text(detail::builtin_thai_shaping(), text);
}

std::string thai_error_text(ThaiShapeError error, std::string_view text) {
  switch (error) {
    case ThaiShapeError::NoFace:
      return "Thai text needs a Thai font, and this build has none; rebuild with "
             "DRELL_FONTS_DIR pointing to a drell-fonts checkout with a Thai face";
    case ThaiShapeError::CannotShow:
      return "the Thai font can't show \"" + std::string(text) + "\"";
    case ThaiShapeError::TooComplex:
      return "the Thai glyphs are too complex; use shorter text";
  }
  return {};
}

std::optional<std::string> check_thai_text(std::string_view text) {
  return detail::check_thai_text(detail::builtin_thai_shaping(), text);
}

std::optional<char32_t> first_undrawable_character(std::string_view text) {
  return detail::first_undrawable_character(detail::builtin_thai_shaping(), text);
}

std::optional<char32_t> first_undrawable_character_by_line(std::string_view text) {
  return detail::first_undrawable_character_by_line(detail::builtin_thai_shaping(), text);
}

std::optional<std::pair<double, double>> thai_text_extent(std::string_view text) {
  return detail::thai_text_extent(detail::builtin_thai_shaping(), text);
}

}  // namespace pdfdrell::fonts
