// The Thai operations over a given shaper and outline source, so that tests
// can run them as a build without the Thai face would.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fonts/thai_text.h"

namespace pdfdrell::fonts::detail {

struct ThaiShaping {
  // Shapes one Thai run.
  std::function<Expected<std::vector<ShapedCluster>, ThaiShapeError>(std::string_view)> shape;
  std::function<std::optional<GlyphOutline>(std::uint8_t face, std::uint32_t glyph)> outline;
};

// The built-in Thai face and its outlines.
const ThaiShaping& builtin_thai_shaping();

Expected<std::vector<ThaiRun>, ThaiShapeError> shape_thai_text(const ThaiShaping& shaping,
                                                              std::string_view text);
std::optional<std::string> check_thai_text(const ThaiShaping& shaping, std::string_view text);
std::optional<char32_t> first_undrawable_character(const ThaiShaping& shaping,
                                                   std::string_view text);
std::optional<char32_t> first_undrawable_character_by_line(const ThaiShaping& shaping,
                                                           std::string_view text);
std::optional<std::pair<double, double>> thai_text_extent(const ThaiShaping& shaping,
                                                          std::string_view text);

}  // namespace pdfdrell::fonts::detail
