// Tokens of CMap programs (ToUnicode maps and embedded /Encoding CMaps). A
// CMap is PostScript; only the few token kinds the readers act on are told
// apart, and damaged syntax never stops the reader: unreadable bytes are
// stepped over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts {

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
  CmapToken next();

 private:
  ByteSpan data_;
  std::size_t at_ = 0;
};

// The next token at the cursor.
inline CmapToken next_cmap_token(CmapTokenizer& cursor) { return cursor.next(); }

}  // namespace pdfdrell::fonts
