// The object-level changes engine operations make to a Document: replacing an
// existing indirect object, adding a new one, and taking the private
// added-item and page-mark keys off an object. Each keeps the object table in
// step with the ids the cross-reference data lists, including objects whose
// header generation differs from the listed one. A change puts a new shared
// object into the table and never touches one in place, so copies of the
// document in the undo history keep what they had.
#pragma once

#include <cstdint>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::engine {

// Replaces the value of an object that exists under (number, generation).
// An unknown or deleted id fails with MissingObject for the number and
// leaves the document unchanged. An object whose header disagrees with the
// cross-reference data is stored with both generations, which makes the next
// save a full rewrite.
Expected<void, cos::CosError> update_object(cos::Document& document, std::uint32_t number,
                                            std::uint16_t generation, cos::Object value);

// Stores `value` as a new object with generation 0 under the lowest free
// number; that number.
std::uint32_t add_new_object(cos::Document& document, cos::Object value);

// Removes "PDAdded" and "PDMark" from the object's dictionary (a stream's
// dictionary; its data stays) and stores it again, also when neither key was
// there. Anything but a dictionary or stream fails with NotDictionary.
Expected<void, cos::CosError> strip_private_marks(cos::Document& document, std::uint32_t number,
                                                  std::uint16_t generation);

}  // namespace pdfdrell::engine
