// New password encryption for saving: the request the engine makes when the
// user protects a document, and the handler (with the encryption
// dictionary's values) that the object model writes the file with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::crypt {

// The stored values are stable: requests are persisted and compared by them.
enum class EncryptionLevel : std::uint8_t {
  Rc4Key40 = 0,   // /V 1 /R 2, 40-bit RC4
  Rc4Key128 = 1,  // /V 2 /R 3, 128-bit RC4
  Aes128 = 2,     // /V 4 /R 4, AES-128 through the crypt filter StdCF
  Aes256 = 3,     // /V 5 /R 6, AES-256 through the crypt filter StdCF
};

using Seed = std::array<std::uint8_t, 32>;

// The permission flags a new encryption can grant (ISO 32000-1, Table 22,
// bits 3 to 6 and 9 to 12).
inline constexpr std::uint32_t kPermissionMask = 0x0F3C;

// The label of derive_from_seed for a new file identifier (16 bytes).
inline constexpr std::string_view kIdentifierSeedLabel = "id";

// What the engine asks for, after checking it: at least one password, the
// owner password filled in with generated_owner_password() when the user
// chose none, printable ASCII passwords below Aes256, and a seed from the
// secure random source. The passwords and the seed are wiped when the request
// dies.
struct NewEncryption {
  Seed seed{};
  std::string user_password;   // UTF-8; may be empty
  std::string owner_password;  // UTF-8; never empty (see setup_new_encryption)
  std::uint32_t permissions = 0;
  EncryptionLevel level = EncryptionLevel::Aes256;
  bool encrypt_metadata = true;  // used by Aes128 and Aes256; RC4 always encrypts metadata

  ~NewEncryption();
};

// The new handler, with owner rights, whose dictionary holds the values of
// the encryption dictionary to write. first_id is the first string of the
// file identifier the object model settled (revisions 2 to 4 hash it into the
// key). The same request and identifier always give the same values.
//
// An owner password that is empty, or whose form at the level is empty,
// would give owner rights to anyone who opens the file; the engine never asks
// for that, so such a request throws std::invalid_argument.
SharedSecurityHandler setup_new_encryption(const NewEncryption& request, ByteSpan first_id);

// The owner password the engine puts in when the user chose only an open
// password: 32 printable ASCII characters (U+0020 to U+007E) drawn evenly
// from the secure random source, valid at every level and never shown to
// anyone. Nothing when the source fails, in which case the engine refuses to
// protect. The caller wipes the result (a NewEncryption does).
std::optional<std::string> generated_owner_password();

// The first n (at most 32) bytes of SHA-256 over the seed, the label and four
// zero bytes.
ByteVector derive_from_seed(const Seed& seed, std::string_view label, std::size_t n);

// The form of a password that encryption at the level uses: SASLprep for
// Aes256, otherwise PDFDocEncoding padded to 32 bytes. Two passwords with the
// same form open the same way, so the engine compares these. The caller wipes
// the result.
ByteVector password_bytes(EncryptionLevel level, std::string_view password);

// 32 bytes from the system's secure random source; nothing when the source
// fails or gives only zeros, in which case the engine refuses to protect.
std::optional<Seed> random_seed();

}  // namespace pdfdrell::crypt
