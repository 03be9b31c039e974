// Pieces of the revision 2 to 4 algorithms shared by opening and new encryption.
#pragma once

#include "engine/base/bytes.h"
#include "engine/crypt/security_dictionary.h"

namespace pdfdrell::crypt::detail {

// Algorithm 2 with the choice of hashing the four 0xFF bytes made by the caller:
// a file whose writer left them out although /EncryptMetadata is false still opens.
ByteVector file_key_r2_r4(const SecurityDictionary& dictionary, ByteSpan first_id,
                          ByteSpan user_password, bool skip_metadata);

// RC4 with the key, then 19 passes with the key XOR-ed with 1 to 19 (making
// /O and /U for revision 3 and later).
ByteVector rc4_passes_up(ByteSpan key, ByteSpan data);

// 20 RC4 passes with the key XOR-ed with 19 down to 0: undoes rc4_passes_up.
ByteVector rc4_passes_down(ByteSpan key, ByteSpan data);

}  // namespace pdfdrell::crypt::detail
