#pragma once

#include <string>

#include "engine/base/bytes.h"

namespace pdfdrell::filters::detail {

// UTF-8 text of arbitrary bytes: each maximal ill-formed subsequence becomes
// one U+FFFD, as the Unicode standard recommends.
std::string utf8_lossy(ByteSpan bytes);

}  // namespace pdfdrell::filters::detail
