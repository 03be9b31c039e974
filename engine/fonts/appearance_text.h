// Measures and encoders for generated appearances beyond the plain
// standard-font widths: line wrapping of signature labels, widths in the
// built-in Inter face, and text for fonts with a predefined Unicode CMap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts {

// Breaks the text into lines no wider than `max_width` points in Helvetica at
// `size`: paragraphs at CR, LF and CR LF, words at blanks, and a word too
// wide for a line of its own between characters (a Thai mark stays with the
// character before it). Lines of nothing but white space that a long word
// ends are dropped; every paragraph's last line is kept, even empty.
std::vector<std::string> wrap_helvetica_lines(std::string_view text, double size,
                                              double max_width);

// A width without font metrics: East Asian wide characters a full em,
// halfwidth forms half an em, everything else its Helvetica width.
double estimated_text_width(std::string_view text, double size);

// The advance of the text in the built-in Inter face; 0 for characters it
// lacks, and for every text when the build has no Inter face.
double inter_text_width(std::string_view text, double size);

// The code form of a predefined Unicode CMap, by its number in this order.
enum class UnicodeCMapForm : std::uint8_t { Ucs2 = 0, Utf16 = 1, Utf8 = 2, Utf32 = 3 };

// The form of a horizontal "Uni...-H" CMap name from its first piece that is
// UCS2, UTF16, UTF8 or UTF32; nothing for other names.
std::optional<UnicodeCMapForm> unicode_cmap_form(std::string_view cmap_name);

// The text's bytes for a string shown with such a CMap; TAB becomes a blank,
// and UCS-2 writes "?" for characters beyond U+FFFF.
ByteVector encode_cmap_text(UnicodeCMapForm form, std::string_view text);

}  // namespace pdfdrell::fonts
