// Thai text that the engine writes itself (comments, form fields, page marks,
// added text boxes): the standard fonts cannot draw it, so it is shaped with
// the built-in Thai face and drawn through Type 3 fonts of its outlines. These
// are the checks editors run before they accept such a text, and the runs and
// extent that the writers lay out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/expected.h"
#include "engine/fonts/builtin_face.h"

namespace pdfdrell::fonts {

// Any code point of the Thai block, U+0E00 to U+0E7F, assigned or not.
constexpr bool is_thai_character(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

// A stretch of text: Plain (no Thai character in it) keeps its text, Shaped
// (only Thai characters) holds its clusters.
struct ThaiRun {
  enum class Kind : std::uint8_t { Plain, Shaped };
  Kind kind = Kind::Plain;
  std::string text;                     // Plain runs
  std::vector<ShapedCluster> clusters;  // Shaped runs

  static ThaiRun plain(std::string text) { return {Kind::Plain, std::move(text), {}}; }
  static ThaiRun shaped(std::vector<ShapedCluster> clusters) {
    return {Kind::Shaped, {}, std::move(clusters)};
  }
  friend bool operator==(const ThaiRun&, const ThaiRun&) = default;
};

// The text cut into Thai and non-Thai runs, the Thai ones shaped left to
// right with the built-in Thai face; the error of the first Thai run that
// cannot be shaped.
Expected<std::vector<ThaiRun>, ThaiShapeError> shape_thai_text(std::string_view text);

// The user's message for a failure about `text`.
std::string thai_error_text(ThaiShapeError error, std::string_view text);

// Nothing when every line holding Thai can be shaped, else the message for
// the first line that cannot. Lines end at every CR and every LF.
std::optional<std::string> check_thai_text(std::string_view text);

// The first character that can be drawn neither with the standard fonts nor
// through the Thai face: when Thai shaping fails, the first Thai or
// non-WinAnsi character (TAB excepted); otherwise the first non-Thai
// character outside WinAnsiEncoding other than TAB (line ends included).
std::optional<char32_t> first_undrawable_character(std::string_view text);

// The same, line by line, so that line ends are never reported and Thai
// shaping sees one line at a time.
std::optional<char32_t> first_undrawable_character_by_line(std::string_view text);

// The lowest and highest points, in em from the baseline, of the shaped Thai
// glyphs' ink; nothing without Thai, on a shaping or outline failure, or when
// no glyph has a contour.
std::optional<std::pair<double, double>> thai_text_extent(std::string_view text);

}  // namespace pdfdrell::fonts
