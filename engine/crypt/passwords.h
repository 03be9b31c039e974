// Passwords as the standard security handler hashes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::crypt {

// The 32 bytes that complete a password shorter than 32 bytes for revisions
// 2 to 4 (ISO 32000-1, 7.6.3.3, Algorithm 2, step a).
inline constexpr std::array<std::uint8_t, 32> kPasswordPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The password (UTF-8 text) for revisions 2 to 4: its characters through
// pdfdoc_byte (engine/base/pdfdoc_encoding.h), those without a byte left out,
// at most 32 bytes.
// The caller wipes the result.
ByteVector pdfdoc_password(std::string_view text);

// The password (UTF-8 text) for revisions 5 and 6: prepared with the SASLprep
// profile (RFC 4013); when the profile rejects the text, its bytes as given.
// Cut to the first 127 bytes, even inside a character. The caller wipes the
// result.
ByteVector saslprep_password(std::string_view text);

// The first 32 bytes of the password followed by as much of
// kPasswordPadding as makes 32 bytes. The caller wipes the result.
ByteVector pad_password(ByteSpan password);

}  // namespace pdfdrell::crypt
