#pragma once

#include "engine/base/bytes.h"
#include "engine/crypt/ciphers.h"

namespace pdfdrell::crypt::detail {

// aes_cbc_encrypt that appends to `out`, so that a stream's IV and cipher
// text are written into one buffer without a second copy.
void aes_cbc_encrypt_append(ByteSpan key, AesIv iv, ByteSpan data, bool pad, ByteVector& out);

}  // namespace pdfdrell::crypt::detail
