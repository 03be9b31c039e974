#include "engine/filters/jbig2/encode_error.h"

namespace pdfdrell::filters {

std::string jbig2_encode_error_text(const Jbig2EncodeError& error) {
  switch (error.kind) {
    case Jbig2EncodeError::Kind::Corrupt:
      return error.filter + ": corrupt data: " + error.detail;
    case Jbig2EncodeError::Kind::Unsupported:
      return "unsupported filter: " + error.detail;
  }
  return {};
}

}  // namespace pdfdrell::filters
