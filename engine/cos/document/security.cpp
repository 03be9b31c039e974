// Reading the file's encryption dictionary when a document is opened, and the
// decryption of each object the loader reads from the file.
#include "engine/cos/document/security.h"

#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engine/cos/document/crypt_object.h"
#include "engine/cos/document/encrypt_dictionary.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/crypt/crypt_error.h"

namespace pdfdrell::cos {
namespace {

constexpr std::string_view kDanglingEncrypt =
    "the trailer names an /Encrypt dictionary that does not exist; reading the file as "
    "unencrypted";

// Nothing read while the dictionary was parsed may outlive it: those loads
// ran without (or with another) handler.
void renew_read_caches(Document& document) {
  document.object_cache = std::make_shared<detail::Guarded<ObjectCache>>();
  document.stream_cache = std::make_shared<detail::Guarded<StreamCache>>();
  document.unreadable = std::make_shared<detail::Guarded<UnreadableStore>>();
}

// A handler made by an earlier reading must not decrypt while the new
// dictionary is read, and a failure must leave no security behind.
void clear_read_security(Document& document) {
  if (!document.read_security && !document.read_encrypt_object &&
      (!document.unencrypted_objects || document.unencrypted_objects->empty())) {
    return;
  }
  document.read_security.reset();
  document.read_encrypt_object.reset();
  document.unencrypted_objects = std::make_shared<const std::set<std::uint32_t>>();
  renew_read_caches(document);
}

std::optional<std::string_view> password_text(const std::optional<ByteVector>& bytes) {
  if (!bytes) return std::nullopt;
  return as_chars(*bytes);
}

struct ReadDictionary {
  Dictionary dictionary;
  std::optional<std::uint32_t> object_number;
};

std::optional<ReadDictionary> encryption_dictionary(const Document& document,
                                                    const Object& encrypt_value) {
  if (const Dictionary* d = encrypt_value.as_dictionary()) return ReadDictionary{*d, std::nullopt};
  if (auto id = encrypt_value.as_reference()) {
    const SharedObject loaded = load_object_or_null(document, id->number, id->generation);
    if (const Dictionary* d = loaded->any_dictionary()) return ReadDictionary{*d, id->number};
  }
  return std::nullopt;
}

Expected<crypt::SharedSecurityHandler, CosError> handler_for_password(
    const Document& document, const Dictionary& encrypt, const crypt::SecurityDictionary& read,
    const ByteVector& file_id, const Credential& credential) {
  const std::optional<ByteVector>& given = credential.password_bytes();
  auto opened = crypt::authenticate(read, file_id, password_text(given));
  if (opened) return std::move(*opened);
  const crypt::CryptError& error = opened.error();
  if (error.kind != crypt::CryptError::Kind::WrongPassword) {
    return make_unexpected(CosError::unsupported_security(crypt::message(error)));
  }
  // A document that encrypts only its attachments opens without the
  // password; they stay locked until Document::authenticate is given it.
  if (encrypt_filters_efopen_only(document, encrypt)) {
    if (crypt::SharedSecurityHandler keyless = crypt::open_without_password(read)) {
      if (given && !given->empty()) {
        return make_unexpected(CosError::wrong_password());
      }
      return keyless;
    }
  }
  if (!given) return make_unexpected(CosError::password_required());
  return make_unexpected(CosError::wrong_password());
}

Expected<crypt::SharedSecurityHandler, CosError> handler_for_established(
    const Document& document, const Dictionary& encrypt, const crypt::SecurityDictionary& read,
    const ByteVector& file_id, const Credential& credential) {
  const crypt::SharedSecurityHandler& handler = credential.handler();
  if (!handler || handler->dictionary() != read || credential.file_id() != file_id) {
    return make_unexpected(CosError::password_required());
  }
  if (handler->file_key().empty() && !encrypt_filters_efopen_only(document, encrypt)) {
    return make_unexpected(CosError::password_required());
  }
  return handler;
}

}  // namespace

Expected<void, CosError> parse_encrypt_dictionary(Document& document, Object encrypt_value,
                                                  const Credential& credential) {
  // Snapshots taken before no longer describe what loading gives.
  document.state_token = std::make_shared<const StateToken>();
  clear_read_security(document);

  std::optional<ReadDictionary> found = encryption_dictionary(document, encrypt_value);
  if (!found) {
    document.push_warning(std::string(kDanglingEncrypt));
    document.trailer.remove(names::Encrypt);
    return {};
  }
  const Dictionary& encrypt = found->dictionary;
  const crypt::SecurityDictionary read = read_security_dictionary(document, encrypt);
  const ByteVector file_id = document.file_id();
  std::set<std::uint32_t> unencrypted = collect_unencrypted_objects(document, encrypt_value);

  Expected<crypt::SharedSecurityHandler, CosError> handler =
      credential.kind() == Credential::Kind::Password
          ? handler_for_password(document, encrypt, read, file_id, credential)
          : handler_for_established(document, encrypt, read, file_id, credential);
  if (!handler) return make_unexpected(std::move(handler.error()));

  document.read_security = std::move(*handler);
  document.read_encrypt_object = found->object_number;
  document.unencrypted_objects =
      std::make_shared<const std::set<std::uint32_t>>(std::move(unencrypted));
  renew_read_caches(document);
  return {};
}

Object decrypt_object(const Document& document, const crypt::SecurityHandler& handler,
                      Object object, std::uint32_t number, std::uint16_t generation) {
  return crypt_object(document, handler, object, number, generation, CryptMode::Decrypt);
}

}  // namespace pdfdrell::cos
