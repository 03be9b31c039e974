// How a document hands out its indirect objects: from the object table, the
// object cache, or the file through the cross-reference index (at the listed
// offset, shifted by the header shift, where the header scan found it, or by
// a search of the whole file), or out of an object stream. Every operation
// takes the document by const reference and may run on several threads.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// Chains of references are followed this many steps after the first load.
inline constexpr int kMaxReferenceChain = 32;

// Null for an object that does not exist; an error for one that exists and
// cannot be read.
Expected<SharedObject, CosError> load_object(const Document& document, std::uint32_t number,
                                             std::uint16_t generation);
// Loads by number, without asking whether the generation exists.
Expected<SharedObject, CosError> load_object_checked(const Document& document,
                                                     std::uint32_t number);
// load_object with every error read as Null.
SharedObject load_object_or_null(const Document& document, std::uint32_t number,
                                 std::uint16_t generation);
// The Null that callers use in place of a failed load.
SharedObject null_object_on_error(CosError error);
// A Reference to what it stands for, following at most 32 further chained
// references; any other value copied. Never fails: errors read as Null.
SharedObject resolve_reference(const Document& document, const Object& value);
// The dictionary of a Dictionary or a Stream, resolved and copied.
std::optional<Dictionary> resolve_dictionary(const Document& document, const Object& value);

struct FoundObject {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  Object object;
};
// The last readable copy of object `number` anywhere in the file; a number
// searched for in vain is not searched again.
std::optional<FoundObject> find_object_by_search(const Document& document, std::uint32_t number);

// Decrypts an object read from the file at (number, generation) when the
// document is encrypted and the object is not one stored in the clear.
Object decrypt_loaded_object(const Document& document, Object object, std::uint32_t number,
                             std::uint16_t generation);

}  // namespace pdfdrell::cos
