// The fourteen standard Type 1 faces that every PDF viewer provides: the
// fonts the engine writes generated text in whenever that text fits their
// encoding. This header owns their BaseFont names and glyph widths; callers
// write the font dictionaries themselves and must use these names and, for
// the Latin faces, /WinAnsiEncoding, so that the text and the metrics agree.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pdfdrell::fonts {

// The index into STANDARD_FONT_NAMES and STANDARD_FONT_WIDTHS; callers store
// it as one byte. In each Latin family bold adds 1 and italic adds 2.
enum class StandardFont : std::uint8_t {
  Helvetica = 0,
  HelveticaBold = 1,
  HelveticaOblique = 2,
  HelveticaBoldOblique = 3,
  TimesRoman = 4,
  TimesBold = 5,
  TimesItalic = 6,
  TimesBoldItalic = 7,
  Courier = 8,
  CourierBold = 9,
  CourierOblique = 10,
  CourierBoldOblique = 11,
  Symbol = 12,
  ZapfDingbats = 13,
};

inline constexpr std::size_t kStandardFontCount = 14;

inline constexpr std::array<std::string_view, kStandardFontCount> STANDARD_FONT_NAMES = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats",
};

// Advance widths in thousandths of an em from Adobe's core-14 metrics, by
// face and code byte. The Latin rows are laid out by WinAnsiEncoding (0xA0 as
// space, 0xAD as hyphen, 0x80 as the Euro), with 0 where that encoding has no
// glyph; Symbol and ZapfDingbats by their own built-in encodings.
extern const std::array<std::array<std::uint16_t, 256>, kStandardFontCount> STANDARD_FONT_WIDTHS;

inline std::string_view standard_font_name(StandardFont font) {
  return STANDARD_FONT_NAMES[static_cast<std::size_t>(font)];
}

// What stands for a font name among the standard faces: Exact when the name
// names the family, Generic when it only carries a generic family word.
struct Standard14Match {
  enum class Kind : std::uint8_t { Exact, Generic, NoMatch };
  Kind kind = Kind::NoMatch;
  StandardFont font = StandardFont::Helvetica;  // meaningless for NoMatch

  static constexpr Standard14Match exact(StandardFont f) { return {Kind::Exact, f}; }
  static constexpr Standard14Match generic(StandardFont f) { return {Kind::Generic, f}; }
  static constexpr Standard14Match no_match() { return {}; }
  friend constexpr bool operator==(const Standard14Match&, const Standard14Match&) = default;
};

// Matches by the part after the last "+" (a subset tag falls away), reduced
// to lower-case ASCII letters and digits: symbol, zapf/dingbat, courier,
// mono, times, serif (not sans), roman, helvetica/arial, in that order.
Standard14Match match_standard14(std::string_view font_name);

}  // namespace pdfdrell::fonts
