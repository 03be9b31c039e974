// Streams may only be indirect objects, but dictionaries built or copied in
// memory (appearance dictionaries, field dictionaries) can hold them as
// direct values. Before such a dictionary is stored, every stream inside it
// becomes an object of its own with a reference in its place.
#pragma once

#include "engine/cos/document.h"
#include "engine/cos/object.h"

namespace pdfdrell::fonts {

// Values deeper than this many levels below the dictionary are left alone.
inline constexpr int kMaxNestedStreamLevel = 8;

// Changes the dictionary in place: each stream found within the levels is
// added to the document (a stream inside another stream's dictionary before
// the stream holding it) and replaced by a reference to it. References are
// not followed; entry order and keys stay as they are.
void make_nested_streams_indirect(cos::Document& document, cos::Dictionary& dictionary);

}  // namespace pdfdrell::fonts
