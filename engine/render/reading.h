// Reading colours: the page's text drawn in one colour over a background of
// another. The six mode names a user or a script picks from, and the way back
// from parameters to a name and "#rrggbb" texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::render {

using Rgb = std::array<std::uint8_t, 3>;

struct ReadingParams {
  Rgb text{};
  Rgb background{};
  bool only_black = false;
  bool line_art = true;
  friend bool operator==(const ReadingParams&, const ReadingParams&) = default;
};

// "#" and six hexadecimal digits (either case), else "invalid {name} colour
// {value}; expected #rrggbb (six hex digits, e.g. #00ff00)".
Expected<Rgb, std::string> parse_reading_colour(std::string_view name, std::string_view value);

// Absent parameters for "off"; the error texts are the user's.
Expected<std::optional<ReadingParams>, std::string> parse_reading_mode(
    std::string_view mode, std::optional<std::string_view> text_colour,
    std::optional<std::string_view> background_colour, std::optional<bool> only_black,
    std::optional<bool> line_art);

std::string_view reading_mode_name(const std::optional<ReadingParams>& params);
std::optional<std::string> reading_text_colour(const std::optional<ReadingParams>& params);
std::optional<std::string> reading_background_colour(const std::optional<ReadingParams>& params);

}  // namespace pdfdrell::render
