// Encryption and decryption of one string's or stream's bytes inside an
// encrypted document. The object model decides which method applies to which
// string and stream; this turns bytes into bytes.
#pragma once

#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/crypt/security_dictionary.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::crypt {

enum class Direction : std::uint8_t { Decrypt, Encrypt };

// The key for one object (ISO 32000-1, Algorithm 1): the file key itself for
// AesV3; for AesV2 and Rc4 an MD5 over the file key and the object's number
// and generation (with "sAlT" for AES). An Rc4 key of a /V 4 handler with a
// file key shorter than 16 bytes is made from that key zero-extended to 16.
// Empty for None. The caller wipes the result.
ByteVector object_key(const SecurityHandler& handler, CryptMethod method, std::uint32_t number,
                      std::uint16_t generation);

// Never fails. With no file key (a handler opened without a password) or the
// method None, the data come back unchanged. AES output is the 16-byte IV
// followed by the padded cipher text; the IV is derived from the key, the
// object and the data, so the same data in the same object always encrypt to
// the same bytes. AES input shorter than 16 bytes decrypts to nothing, a
// partial last block is dropped, and padding that does not check out stays.
ByteVector crypt_object_data(const SecurityHandler& handler, CryptMethod method,
                             std::uint32_t number, std::uint16_t generation, ByteSpan data,
                             Direction direction);

}  // namespace pdfdrell::crypt
