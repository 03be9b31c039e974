// The direct-object parser: one boolean, number, string, name, array,
// dictionary, reference or null from PDF syntax. It never makes a Stream;
// indirect-object framing is read on top of it.
#pragma once

#include <cstdint>

#include "engine/base/expected.h"
#include "engine/cos/error.h"
#include "engine/cos/lexer.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// Containers nest at most this deep below the top-level object.
inline constexpr std::uint32_t kMaxParseDepth = 128;
// Objects one top-level parse may read (every element, value and discarded key).
inline constexpr std::uint64_t kMaxParsedObjects = 0x400000;

// Reads one object after white space and comments and leaves the position
// just after it. Callers pass depth 0 and reset the lexer's object count
// before each top-level call. Errors are CosError Syntax with the offset of
// the fault; the position is left where reading stopped.
Expected<Object, CosError> parse_object(Lexer& lexer, std::uint32_t depth = 0);

// One top-level object from the start of `data`: a fresh lexer and count.
Expected<Object, CosError> parse_object(ByteSpan data);

}  // namespace pdfdrell::cos
