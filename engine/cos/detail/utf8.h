// The parser still spells two UTF-8 helpers through this namespace; they are
// the shared ones of engine/base/utf8.h. Drop this header once it calls them
// directly.
#pragma once

#include "engine/base/utf8.h"

namespace pdfdrell::cos::detail {

using pdfdrell::is_valid_utf8;
using pdfdrell::lossy_utf8;

}  // namespace pdfdrell::cos::detail
