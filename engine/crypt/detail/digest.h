// MD5 and the SHA-2 digests through OpenSSL's EVP interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/base/bytes.h"

namespace pdfdrell::crypt::detail {

enum class DigestKind : std::uint8_t { Md5, Sha256, Sha384, Sha512 };

std::size_t digest_size(DigestKind kind);

// Hashes the parts one after the other into out, which must hold
// digest_size(kind) bytes. OpenSSL clears its own state when the context dies.
void digest(DigestKind kind, std::initializer_list<ByteSpan> parts, std::uint8_t* out);

}  // namespace pdfdrell::crypt::detail
