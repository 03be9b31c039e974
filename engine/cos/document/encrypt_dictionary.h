// Reading a file's encryption dictionary into the plain values the security
// handler works with, and the questions the opening, the loader and the
// writer ask of it. Every value is resolved before it is read: writers do put
// /O, /U or a crypt filter behind indirect references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/crypt/security_dictionary.h"

namespace pdfdrell::cos {

// At most this many objects are read in the clear on account of the
// encryption dictionary and /ID, however many they reference.
inline constexpr std::size_t kMaxUnencryptedObjects = 64;

// The bytes of the Name the key leads to (resolved); nothing for any other
// kind or an absent key.
std::optional<ByteVector> dict_get_name_resolved(const Document& document,
                                                 const Dictionary& dictionary,
                                                 std::string_view key);
// The bytes of the String the key leads to (resolved); empty for any other
// kind or an absent key.
ByteVector dict_get_string_resolved(const Document& document, const Dictionary& dictionary,
                                    std::string_view key);

// The encryption dictionary as the security handler needs it. Absent keys and
// values of the wrong kind read as their defaults; nothing is refused here,
// the handler decides what it supports.
crypt::SecurityDictionary read_security_dictionary(const Document& document,
                                                   const Dictionary& encrypt);

// Same count and, in order, the same names and methods.
inline bool crypt_filter_list_equals(const std::vector<crypt::CryptFilterEntry>& a,
                                     const std::vector<crypt::CryptFilterEntry>& b) {
  return a == b;
}

// Whether the only crypt filters that encrypt anything are unlocked when an
// embedded file is opened (/AuthEvent /EFOpen): such a document opens without
// its password and only its attachments stay locked.
bool encrypt_filters_efopen_only(const Document& document, const Dictionary& encrypt);

// The objects that loading must not decrypt: those reachable by reference from
// the /Encrypt value and from the trailer's /ID (streams excepted), at most
// kMaxUnencryptedObjects of them.
std::set<std::uint32_t> collect_unencrypted_objects(const Document& document,
                                                    const Object& encrypt_value);

}  // namespace pdfdrell::cos
