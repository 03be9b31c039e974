// The notice that a comment or a form field holds a character its font
// can't draw (a "?" is drawn in its place), and the names the recognition
// engines answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::engine {

struct UndrawableCharacter {
  std::optional<std::string> field_name;  // absent for a comment
  std::size_t page_index = 0;
  char32_t character = 0;
  // For a field: other viewers are asked to redraw it from its value (false
  // for a PDF/A document, which can't ask them).
  bool viewers_redraw = false;

  std::string text() const;
};

inline std::string message(const UndrawableCharacter& n) { return n.text(); }

// The character in double quotation marks with debug escapes, then its code
// point: "é" (U+00E9), "\t" (U+0009), "\u{378}" (U+0378).
std::string describe_character(char32_t c);
// A text in double quotation marks with the same escapes, apostrophes left as they are.
std::string quoted_text(std::string_view utf8);

inline constexpr std::string_view kBuiltinOcrEngineName = "builtin";
inline constexpr std::string_view kTesseractOcrEngineName = "tesseract";

}  // namespace pdfdrell::engine
