// Encryption of the objects the writer writes, and the question whether a
// stream would need a file key the document does not know.
//
// This is the writer's one hook into object encryption: when the object
// model gains its general crypt_object and stream_needs_file_key, these two
// functions forward to them. Until then they crypt strings and stream data
// through crypt_object_data, judging values as they stand (references are
// not followed, so a referenced /Type or crypt-filter name counts as absent).
#pragma once

#include <cstdint>

#include "engine/cos/object.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::cos {
class Document;
}

namespace pdfdrell::cos::writer_detail {

// The object as the file stores it under (number, generation). With
// `new_security` the handler is one made for saving, and a stream whose own
// crypt filter the new handler lacks loses its Crypt filter.
Object encrypt_object(const crypt::SecurityHandler& handler, const Object& object,
                      std::uint32_t number, std::uint16_t generation, bool new_security);

// True when the document reads with a handler whose file key is unknown and
// this stream's data would be encrypted with a method other than none.
bool stream_needs_file_key(const Document& document, const Dictionary& stream_dict);

}  // namespace pdfdrell::cos::writer_detail
