// Generated text in the standard faces: WinAnsiEncoding, one byte a
// character, PDF literal strings and text widths. Text is UTF-8; a byte that
// does not start a well-formed character counts as one U+FFFD.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/fonts/standard14.h"

namespace pdfdrell::fonts {

// The character's WinAnsiEncoding byte: U+0020..U+007E and U+00A0..U+00FF
// as themselves, 27 characters at 0x80..0x9F as code page 1252 places them;
// nothing for controls (TAB, LF and CR included) and everything else.
std::optional<std::uint8_t> win_ansi_byte(char32_t c);

// One byte a character: TAB as a blank, characters without a byte as "?".
// LF and CR become "?" too: callers split lines first.
ByteVector encode_win_ansi(std::string_view text);

// The first character other than TAB, LF and CR without a WinAnsiEncoding
// byte; nothing when the whole text can be written in a standard face.
std::optional<char32_t> first_non_win_ansi_character(std::string_view text);

// The bytes as a literal string, parentheses included, on one line: LF and CR
// as \n and \r, "(", ")" and backslash escaped, every other byte as it is.
ByteVector write_literal_string(ByteSpan bytes);

// The advance of the text in points: the widths of its WinAnsiEncoding bytes
// in the face's row, times size, divided by 1000. Symbol and ZapfDingbats are
// measured by the byte that would be written, like the Latin faces.
double standard_font_text_width(StandardFont font, std::string_view text, double size);
double helvetica_text_width(std::string_view text, double size);

}  // namespace pdfdrell::fonts
