// The errors of the JBIG2 encoders. They carry the same variants and texts as
// the filter errors of the filter chain, of which they are a subset, so that
// callers can show them in the filters' words.
#pragma once

#include <string>

namespace pdfdrell::filters {

struct Jbig2EncodeError {
  enum class Kind {
    Corrupt,      // "{filter}: corrupt data: {detail}"
    Unsupported,  // "unsupported filter: {detail}"
  };
  Kind kind = Kind::Corrupt;
  std::string filter;  // canonical filter name, for Corrupt
  std::string detail;  // the detail of Corrupt or the text of Unsupported
};

std::string jbig2_encode_error_text(const Jbig2EncodeError& error);

}  // namespace pdfdrell::filters
