// The block and stream ciphers of PDF encryption, with the padding rules the
// security handler relies on. None of them fails: short or badly padded data
// gives a defined result instead of an error.
#pragma once

#include <cstdint>
#include <span>

#include "engine/base/bytes.h"

namespace pdfdrell::crypt {

using AesIv = std::span<const std::uint8_t, 16>;

// AES in CBC mode. A key of 32 bytes or more selects AES-256 with its first 32
// bytes; a shorter one AES-128 with its first 16 bytes, zero-extended when
// shorter than 16.
//
// With `pad`, PKCS #7 padding is added (a whole block when the length is
// already a multiple of 16); without it, zero bytes fill the last block. The
// result does not include the IV.
ByteVector aes_cbc_encrypt(ByteSpan key, AesIv iv, ByteSpan data, bool pad);

// Decrypts the whole 16-byte blocks of `data` (a trailing partial block is
// dropped). With `unpad`, valid PKCS #7 padding is removed; padding that does
// not check out is left in place and never reported.
ByteVector aes_cbc_decrypt(ByteSpan key, AesIv iv, ByteSpan data, bool unpad);

// RC4 over the whole key; encrypting and decrypting are the same operation.
// An empty key returns the data unchanged.
ByteVector rc4(ByteSpan key, ByteSpan data);

}  // namespace pdfdrell::crypt
