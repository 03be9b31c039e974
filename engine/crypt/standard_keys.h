// Key derivation of the standard security handler: the MD5-based keys of
// revisions 2 to 4 (ISO 32000-1, 7.6.3) and the SHA-2 password hash of
// revisions 5 and 6 (ISO 32000-2, 7.6.4.3). Every returned key is key
// material: the caller wipes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/bytes.h"
#include "engine/crypt/security_dictionary.h"

namespace pdfdrell::crypt {

// The file key's length in bytes for revisions 2 to 4: 5 for revision 2;
// otherwise the bit length clamped to 40..128, divided by 8.
std::size_t key_length_r2_r4(std::int64_t r, std::int64_t length_bits);

// Algorithm 3, steps a to d: the RC4 key that encrypts and decrypts /O.
ByteVector owner_key_r2_r4(std::int64_t r, std::int64_t length_bits, ByteSpan owner_password);

// Algorithm 2: the file key from the user password. Uses o, p, r, length and
// encrypt_metadata of the dictionary.
ByteVector file_key_r2_r4(const SecurityDictionary& dictionary, ByteSpan first_id,
                          ByteSpan user_password);

// Algorithms 4 and 5: the /U value (32 bytes) for a file key.
ByteVector compute_u_r2_r4(std::int64_t r, ByteSpan first_id, ByteSpan file_key);

// The password hash of revision 5 (one SHA-256) or, for any other r, of
// ISO 32000-2 Algorithm 2.B. Returns 32 bytes.
ByteVector password_hash_r5_r6(std::int64_t r, ByteSpan password, ByteSpan salt, ByteSpan udata);

}  // namespace pdfdrell::crypt
