// Changes to an open document's security: new password security or none for
// saving, a password given after opening, and whether a stream would need a
// file key that is not known.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/cos/document.h"
#include "engine/cos/document/crypt_object.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/state.h"
#include "engine/cos/names.h"
#include "engine/crypt/crypt_error.h"
#include "engine/crypt/new_encryption.h"

namespace pdfdrell::cos {
namespace {

constexpr std::size_t kNewFileIdLength = 16;

Object hex_string(ByteSpan bytes) {
  return Object(PdfString{std::string(as_chars(bytes)), true});
}

// The encryption dictionary to write for a handler made for saving.
Dictionary new_encryption_dictionary(const crypt::SecurityDictionary& values) {
  Dictionary out;
  out.set(names::Filter, Object(Name("Standard")));
  out.set(names::V, Object(values.v));
  out.set(names::R, Object(values.r));
  out.set(names::Length, Object(values.length));
  out.set(names::O, hex_string(values.o));
  out.set(names::U, hex_string(values.u));
  out.set(names::P, Object(static_cast<std::int64_t>(values.p)));
  if (values.v > 3) {
    const bool aes128 = values.v == 4;
    Dictionary std_cf{
        {names::Type.bytes(), Object(Name("CryptFilter"))},
        {names::CFM.bytes(), Object(Name(aes128 ? "AESV2" : "AESV3"))},
        {names::Length.bytes(), Object(aes128 ? 16 : 32)},
        {names::AuthEvent.bytes(), Object(Name("DocOpen"))},
    };
    Dictionary cf;
    cf.set("StdCF", Object(std::move(std_cf)));
    out.set(names::CF, Object(std::move(cf)));
    out.set(names::StmF, Object(Name("StdCF")));
    out.set(names::StrF, Object(Name("StdCF")));
  }
  if (!values.encrypt_metadata) out.set(names::EncryptMetadata, Object(false));
  if (values.v != 4) {
    out.set(names::OE, hex_string(values.oe));
    out.set(names::UE, hex_string(values.ue));
    out.set(names::Perms, hex_string(values.perms));
  }
  return out;
}

// The old encryption dictionary object is not written again.
void delete_encrypt_object(Document& document) {
  if (auto id = document.trailer.find_reference(names::Encrypt)) {
    document.delete_object(id->number, id->generation);
  }
}

CosError security_error(const crypt::CryptError& error) {
  if (error.kind == crypt::CryptError::Kind::WrongPassword) return CosError::wrong_password();
  return CosError::unsupported_security(crypt::message(error));
}

}  // namespace

void Document::set_password_security(const crypt::NewEncryption& settings) {
  ByteVector id;
  const SharedObject current_id =
      trailer.contains(names::ID) ? resolve_reference(*this, *trailer.find(names::ID)) : nullptr;
  const Array* pair = current_id ? current_id->as_array() : nullptr;
  if (pair && pair->size() == 2) {
    id = file_id();
  } else {
    id = crypt::derive_from_seed(settings.seed, crypt::kIdentifierSeedLabel, kNewFileIdLength);
    trailer.set(names::ID, Object(Array{hex_string(id), hex_string(id)}));
  }

  crypt::SharedSecurityHandler handler = crypt::setup_new_encryption(settings, id);
  Dictionary dictionary = new_encryption_dictionary(handler->dictionary());
  delete_encrypt_object(*this);
  const std::uint32_t number = add_object(std::move(dictionary));
  trailer.set(names::Encrypt, Object(ObjectId{number, 0}));
  write_security = std::move(handler);
  write_encrypt_object = number;
  security_changed = true;
}

void Document::remove_encryption() {
  delete_encrypt_object(*this);
  trailer.remove(names::Encrypt);
  write_security.reset();
  write_encrypt_object.reset();
  security_changed = true;
}

Expected<void, CosError> Document::authenticate(std::string_view password) {
  if (!read_security) return {};
  const crypt::SecurityHandler& current = *read_security;
  if (current.file_key().empty()) {
    // Such a stream was stored in the clear although the file would encrypt
    // it; with the key now known it would be read as cipher text.
    for (const auto& [number, entry] : objects) {
      if (entry.is_deleted() || !entry.object) continue;
      const Stream* stream = entry.object->as_stream();
      if (stream && stream_needs_file_key(stream->dict)) {
        return make_unexpected(CosError::unsupported_security(
            "an embedded file was edited before the password was given: save or undo that "
            "edit first"));
      }
    }
    auto opened = crypt::authenticate(current.dictionary(), file_id(), password);
    if (!opened) return make_unexpected(security_error(opened.error()));
    read_security = std::move(*opened);
    state_token = std::make_shared<const StateToken>();
    object_cache = std::make_shared<detail::Guarded<ObjectCache>>();
    stream_cache = std::make_shared<detail::Guarded<StreamCache>>();
    return {};
  }
  if (current.restricted()) {
    auto opened = crypt::unlock_owner(current, file_id(), password);
    if (!opened) return make_unexpected(security_error(opened.error()));
    read_security = std::move(*opened);
  }
  return {};
}

bool Document::stream_needs_file_key(const Dictionary& stream_dictionary) const {
  if (!read_security || !read_security->file_key().empty()) return false;
  const GuardedOperation guard;
  const crypt::SecurityHandler& handler = *read_security;
  if (handler.dictionary().v < 4) return true;  // everything is RC4
  const crypt::CryptFilterTable& table = handler.filter_table();
  if (auto name = stream_crypt_filter_name(*this, stream_dictionary)) {
    return crypt::crypt_filter_method(table, *name) != crypt::CryptMethod::None;
  }
  bool embedded_file = false;
  if (const Object* type = stream_dictionary.find(names::Type)) {
    if (type->is_reference()) {
      const BudgetedValue resolved = resolve_within_budget(*this, *type);
      embedded_file = resolved->is_name(names::EmbeddedFile.bytes());
    } else {
      embedded_file = type->is_name(names::EmbeddedFile.bytes());
    }
  }
  const crypt::CryptMethod method = embedded_file ? table.embedded_file_method : table.stream_method;
  return method != crypt::CryptMethod::None;
}

}  // namespace pdfdrell::cos
