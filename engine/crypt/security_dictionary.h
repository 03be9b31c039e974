// The encryption dictionary of a PDF file as plain values. The object model
// fills one from the file's /Encrypt dictionary and hands it to the security
// handler; this component never reads PDF objects itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::crypt {

// The cipher of a crypt filter. The numeric values are stable: the object
// model stores and compares them.
enum class CryptMethod : std::uint8_t {
  None = 0,   // no encryption: /Identity, an absent /CFM or an unknown one
  Rc4 = 1,    // /CFM /V2: RC4 with the object key
  AesV2 = 2,  // /CFM /AESV2: AES-128 in CBC mode with the object key
  AesV3 = 3,  // /CFM /AESV3: AES-256 in CBC mode with the file key
};

// The method a /CFM name selects (the name's bytes without the solidus).
// Anything but V2, AESV2 and AESV3 encrypts nothing.
CryptMethod crypt_method_from_cfm(std::string_view cfm);

// One entry of /CF: its key and the method of its /CFM.
struct CryptFilterEntry {
  ByteVector name;
  CryptMethod method = CryptMethod::None;

  bool operator==(const CryptFilterEntry&) const = default;
};

// Every field has a value; the defaults are what an absent key reads as.
// Copying gives a deep copy; two dictionaries are equal when every field is.
struct SecurityDictionary {
  ByteVector filter;  // /Filter; empty when absent
  ByteVector o, u, oe, ue, perms;
  std::vector<CryptFilterEntry> crypt_filters;  // /CF, in dictionary order
  ByteVector stm_f = identity();
  ByteVector str_f = identity();
  ByteVector eff;  // /EFF; empty when absent
  std::int64_t v = 0;
  std::int64_t r = 0;
  // Key length in bits, as the object model derives it from /V, /Length and
  // the /Length of the StdCF crypt filter.
  std::int64_t length = 40;
  std::int32_t p = -1;  // all permission bits set when /P is missing
  bool encrypt_metadata = true;

  bool operator==(const SecurityDictionary&) const = default;

  static ByteVector identity() { return ByteVector{'I', 'd', 'e', 'n', 't', 'i', 't', 'y'}; }
};

}  // namespace pdfdrell::crypt
