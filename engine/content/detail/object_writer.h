// PDF syntax for the operands and inline-image dictionaries that content
// writing puts out. The object model's own writer lives on another line of
// work; until it arrives here this follows the same rules byte for byte, so
// switching over later changes no output.
#pragma once

#include <string_view>

#include "engine/base/bytes.h"
#include "engine/cos/object.h"

namespace pdfdrell::content::detail {

// Appends the object: reals that are whole and within ±2147483647 as
// integers, other finite reals in the shortest form that reads back exactly
// (never with an exponent, always with a point), NaN and infinities as 0;
// strings as hex when they were hex or are mostly unprintable.
void write_object(const cos::Object& object, ByteVector& out);

// A solidus and the name's bytes, with controls, the blank, bytes from 0x7F
// up, the delimiters and # written as #XX.
void write_name(std::string_view name, ByteVector& out);

}  // namespace pdfdrell::content::detail
