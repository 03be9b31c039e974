// The bytes of the faces built into the program, by face number: 0 Arabic,
// 1 Hebrew, 2 Thai, 3 Inter, 4 Dancing Script. Empty for a face the build did
// not receive. The definition is generated from the folder DRELL_FONTS_DIR at build time.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::detail {

inline constexpr unsigned kInterFaceNumber = 3;
inline constexpr unsigned kDancingScriptFaceNumber = 4;

ByteSpan builtin_face_bytes(unsigned index);

}  // namespace pdfdrell::fonts::detail
