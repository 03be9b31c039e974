// Tokens of CMap programs (ToUnicode maps and embedded /Encoding CMaps). A
// CMap is PostScript; only the few token kinds the readers act on are told
// apart, and damaged syntax never stops the reader: unreadable bytes are
// stepped over.
//
// One scanner serves two views. The raw view (next_raw) hands out slices of
// the input as they stand and decodes hexadecimal strings strictly, telling a
// malformed one apart; the decoded view (next) resolves names, literal-string
// escapes and damaged hexadecimal strings leniently for the ToUnicode reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts {

struct CmapRawToken {
  enum class Kind : std::uint8_t {
    ArrayStart,  // [
    ArrayEnd,    // ]
    Raw,         // a word, "/name", a literal string with its parentheses, "<<", ">>",
                 // or a single "{", "}", ")" or ">"
    Hex,         // a well-formed hexadecimal string: `hex` holds its bytes
    Malformed,   // a hexadecimal string with odd, no or foreign digits, or unclosed
    End,         // only white space and comments remain
  };
  Kind kind = Kind::End;
  ByteSpan bytes;  // the token's slice of the input (for Hex and Malformed: "<...>")
  ByteVector hex;
};

struct CmapToken {
  enum class Kind : std::uint8_t {
    End,         // no more input
    String,      // bytes of a <hex> or (literal) string
    Keyword,     // a run of regular characters, numbers included
    Name,        // "/" and the run behind it (text without the solidus)
    ArrayStart,  // [
    ArrayEnd,    // ]
    Other,       // dictionary brackets, procedure braces and stray bytes
  };
  Kind kind = Kind::End;
  std::string text;
};

class CmapTokenizer {
 public:
  explicit CmapTokenizer(ByteSpan data) : data_(data) {}
  CmapRawToken next_raw();
  CmapToken next();
  std::size_t position() const { return at_; }

 private:
  ByteSpan data_;
  std::size_t at_ = 0;
};

// The next token at the cursor, decoded.
inline CmapToken next_cmap_token(CmapTokenizer& cursor) { return cursor.next(); }
// The next token at the cursor, as it stands in the input.
inline CmapRawToken next_raw_cmap_token(CmapTokenizer& cursor) { return cursor.next_raw(); }

}  // namespace pdfdrell::fonts
