// The document's security state as the opening and the loader meet it: the
// reading of the file's encryption dictionary, and the decryption of each
// object read from the file.
#pragma once

#include <cstdint>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// Reads the trailer's /Encrypt value with the caller's credential and
// installs the handler that decrypts the file's objects.
Expected<void, CosError> parse_encrypt_dictionary(Document& document, Object encrypt_value,
                                                  const Credential& credential);

// The stored form of one object read from the file, at the number and
// generation of its header, turned into its plain form with `handler`.
Object decrypt_object(const Document& document, const crypt::SecurityHandler& handler,
                      Object object, std::uint32_t number, std::uint16_t generation);

}  // namespace pdfdrell::cos
