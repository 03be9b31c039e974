// Turning one indirect object of an encrypted document from its stored form
// into its plain form, or back: which strings and streams are crypted, with
// which method, and which are left alone (the /Contents of a signature, an
// XRef stream being read, metadata kept in the clear). The bytes themselves
// go through the security handler's crypt_object_data.
//
// Every reference these operations resolve is taken from the thread's
// reference budget, so a hostile object cannot make one call load without
// bound; a refused reference reads as Null.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::cos {

enum class CryptMode : std::uint8_t {
  Decrypt = 0,        // loading: stored to plain, with read_security
  EncryptAsRead = 1,  // saving with the security unchanged: plain to stored, with read_security
  EncryptNew = 2,     // saving after the security changed: plain to stored, with write_security
};

// What one call hands down unchanged: the handler and the object's number and
// generation, which enter the object key.
struct CryptContext {
  const crypt::SecurityHandler* handler = nullptr;
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  bool decrypt = true;
};

// A new object; the input is not changed. Never fails: data that cannot be
// decrypted comes out as the handler gives it.
Object crypt_object(const Document& document, const crypt::SecurityHandler& handler,
                    const Object& object, std::uint32_t number, std::uint16_t generation,
                    CryptMode mode);

// Strings anywhere inside the value are crypted; references are copied, not
// followed (what they point to is crypted when it is loaded or written).
Object crypt_direct_object(const Object& value, const CryptContext& context);
PdfString crypt_string(const PdfString& string, const CryptContext& context);

// A signature or document timestamp dictionary, whose /Contents (the
// signature itself) is stored unencrypted. With a document, references among
// the values looked at are resolved; without one they are taken as they stand.
bool is_signature_dictionary(const Document* document, const Dictionary& dictionary);
// Every value crypted but a String /Contents.
Dictionary crypt_signature_dictionary(const Dictionary& dictionary, const CryptContext& context);

// The name of the stream's own crypt filter (/Filter naming Crypt, its
// parameters' /Name), "Identity" when the parameters name none; nothing when
// the stream has no Crypt filter, or when a reference was refused on the way.
std::optional<ByteVector> stream_crypt_filter_name(const Document& document,
                                                   const Dictionary& stream_dictionary);

// The stream dictionary without its Crypt filters and their parameters, for a
// stream whose crypt filter the new security does not define.
Dictionary strip_crypt_filters(const Document& document, const Stream& stream);

}  // namespace pdfdrell::cos
