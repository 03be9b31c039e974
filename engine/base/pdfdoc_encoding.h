// PDFDocEncoding, the one-byte encoding of text strings without a byte order
// mark and of the passwords of the older security handlers. It is Latin-1
// except at 0x18 to 0x1F (spacing accents) and 0x80 to 0xA0 (typographic
// marks, ligatures, the euro sign); 0x9F is undefined.
#pragma once

#include <cstdint>
#include <optional>

namespace pdfdrell {

// The character of one byte: U+FFFD for the undefined 0x9F. 0x7F and 0xAD
// keep their Latin-1 values.
char32_t pdfdoc_char(std::uint8_t byte) noexcept;

// The byte of one character, or nothing when the encoding has none.
std::optional<std::uint8_t> pdfdoc_byte(char32_t c) noexcept;

}  // namespace pdfdrell
