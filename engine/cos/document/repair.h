// Finding a damaged file's objects again from the object headers that stand
// in it ("N G obj"). Both repairs are steps of the opening, which decides
// when they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/error.h"

namespace pdfdrell::cos {

struct ObjectHeaderHit {
  std::uint64_t offset = 0;  // the first digit of the object number
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  std::uint64_t end = 0;  // just after "obj"

  friend bool operator==(const ObjectHeaderHit&, const ObjectHeaderHit&) = default;
};

// Every header in file order, wherever it stands (comments, strings and
// stream data included): a digit at the start of the file or after white
// space or ">", two digit tokens and the keyword "obj".
std::vector<ObjectHeaderHit> scan_object_headers(ByteSpan file);

// After a chain that reads but leaves doubts: objects the index lacks are
// added from their headers when the chain's data names them, and every
// header found becomes the document's repair map.
void locate_left_out_objects(Document& document, std::vector<std::string>& warnings);

// Makes the whole index from the headers and the members of object streams,
// and chooses a trailer among the file's trailer and cross-reference stream
// dictionaries. Fails when no header or no catalog is found.
Expected<void, CosError> rebuild_from_object_headers(Document& document,
                                                     std::vector<std::string>& warnings);

}  // namespace pdfdrell::cos
