// A page's content streams joined into one buffer, as the editing core builds
// it to read and rewrite a page as a whole. The content layer reads only the
// segment ends (to map operations and comments back to their streams); the
// joining itself belongs to the editing core.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::content {

struct JoinedContent {
  // Each stream's bytes followed by one space, so that a token can never run
  // from one stream into the next.
  ByteVector data;
  // Ascending: where each stream ends in `data`, just behind its space. Their
  // number is the number of segments.
  std::vector<std::size_t> segment_ends;
};

}  // namespace pdfdrell::content
