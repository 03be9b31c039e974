// PDF text strings: the Unicode text of document information, outlines,
// annotations, form fields and page labels, stored as UTF-16BE with a mark,
// UTF-8 (marked or not) or PDFDocEncoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cos/object.h"

namespace pdfdrell::cos {

// The program's UTF-8 text as a String: the bytes as they are when every
// character is printable ASCII, TAB, LF or CR; otherwise FE FF and the whole
// text in UTF-16BE. hex is false.
PdfString encode_text_string(std::string_view text);

// The text of a string's bytes, as UTF-8. Never fails: what cannot be read
// becomes U+FFFD. Leading U+FEFF characters are dropped.
std::string decode_text_string(std::string_view bytes);

// Whether decode_text_string(bytes) == text, compared character by character
// without building the decoded text.
bool text_string_equals(std::string_view bytes, std::string_view text);

// A reader of the characters of a text string; its encoding is chosen once,
// from the bytes, when it is made.
class TextStringChars {
 public:
  enum class Mode : std::uint8_t { Utf16, MarkedUtf8, Utf8, PdfDoc };

  explicit TextStringChars(std::string_view bytes);

  Mode mode() const noexcept { return mode_; }
  // The next character, or nothing at the end. Leading U+FEFF is not skipped
  // here; decoding does that.
  std::optional<char32_t> next();

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  Mode mode_;
  std::optional<std::uint16_t> pending_unit_;  // UTF-16 unit read ahead
};

inline TextStringChars text_string_chars(std::string_view bytes) { return TextStringChars(bytes); }

}  // namespace pdfdrell::cos
