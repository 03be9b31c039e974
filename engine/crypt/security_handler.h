// The standard security handler of an encrypted document: whether a password
// opens it, its file key, its crypt filters and the permissions that apply.
//
// A handler is made once (by authenticate, open_without_password,
// unlock_owner or setup_new_encryption) and never changes; a document and its
// copies and workers share it through SharedSecurityHandler. Moving to another
// state (a password given later, owner rights gained) makes a new handler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/crypt/crypt_error.h"
#include "engine/crypt/security_dictionary.h"

namespace pdfdrell::crypt {

// The crypt filters of /CF by name (the first entry of a name counts) and the
// methods resolved for strings (/StrF), streams (/StmF) and embedded files
// (/EFF, or /StmF when /EFF is empty). Only meaningful when /V is 4 or more;
// below that everything is RC4.
struct CryptFilterTable {
  std::map<std::string, CryptMethod, std::less<>> methods;
  CryptMethod string_method = CryptMethod::None;
  CryptMethod stream_method = CryptMethod::None;
  CryptMethod embedded_file_method = CryptMethod::None;
};

class SecurityHandler {
 public:
  // Takes over the key material; the destructor wipes it.
  SecurityHandler(SecurityDictionary dictionary, ByteVector file_key,
                  std::optional<ByteVector> known_user_password, bool restricted);
  ~SecurityHandler();
  SecurityHandler(const SecurityHandler&) = delete;
  SecurityHandler& operator=(const SecurityHandler&) = delete;

  const SecurityDictionary& dictionary() const { return dictionary_; }
  // Empty before authentication and for a handler from open_without_password.
  ByteSpan file_key() const { return file_key_; }
  // The user password's bytes when known: read out of /O when the owner
  // password opened a revision 2 to 4 file, or given to new RC4 or AES-128
  // encryption. The engine gives them to a renderer that refuses the owner
  // password.
  const std::optional<ByteVector>& known_user_password() const { return known_user_password_; }
  const CryptFilterTable& filter_table() const { return filter_table_; }
  // True when the permissions of /P apply: the user password, or none, opened
  // the document.
  bool restricted() const { return restricted_; }

 private:
  SecurityDictionary dictionary_;
  ByteVector file_key_;
  std::optional<ByteVector> known_user_password_;
  CryptFilterTable filter_table_;
  bool restricted_;
};

using SharedSecurityHandler = std::shared_ptr<const SecurityHandler>;

// Permission flags of ISO 32000-1, Table 22, as bits of Permissions::bits.
inline constexpr std::uint32_t kPermissionPrint = 1u << 2;
inline constexpr std::uint32_t kPermissionModify = 1u << 3;
inline constexpr std::uint32_t kPermissionCopy = 1u << 4;
inline constexpr std::uint32_t kPermissionAnnotate = 1u << 5;
inline constexpr std::uint32_t kPermissionFillForms = 1u << 8;
inline constexpr std::uint32_t kPermissionExtractForAccessibility = 1u << 9;
inline constexpr std::uint32_t kPermissionAssemble = 1u << 10;
inline constexpr std::uint32_t kPermissionPrintHighQuality = 1u << 11;

struct Permissions {
  std::uint64_t revision = 0;  // the handler's /R
  std::uint32_t bits = 0;      // /P, narrowed by a /Perms block that checks out
  bool owner_access = false;   // the owner password opened the document

  // Owner access allows everything; otherwise every flag of `flags` must be set.
  bool allows(std::uint32_t flags) const { return owner_access || (bits & flags) == flags; }
};

// Opens the encryption dictionary with a password (UTF-8 text; an absent one
// is tried as the empty text), first as the owner password, then as the user
// password. first_id is the first string of the trailer's /ID (empty when
// there is none).
Expected<SharedSecurityHandler, CryptError> authenticate(SecurityDictionary dictionary,
                                                         ByteSpan first_id,
                                                         std::optional<std::string_view> password);

// A handler without a key for a document that encrypts only its embedded
// files (/V 4 or more, strings and streams not encrypted); null otherwise.
// Its embedded files stay encrypted until a password is given.
SharedSecurityHandler open_without_password(SecurityDictionary dictionary);

// Owner rights for a document opened with the user password: succeeds only
// when the password is the owner password and gives the same file key.
Expected<SharedSecurityHandler, CryptError> unlock_owner(const SecurityHandler& current,
                                                         ByteSpan first_id,
                                                         std::optional<std::string_view> password);

Permissions effective_permissions(const SecurityHandler& handler);

CryptFilterTable build_crypt_filter_table(const SecurityDictionary& dictionary);

// None for an empty name, "Identity", or a name the table does not hold.
CryptMethod crypt_filter_method(const CryptFilterTable& table, ByteSpan name);

}  // namespace pdfdrell::crypt
