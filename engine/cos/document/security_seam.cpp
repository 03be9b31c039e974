// Stand-ins until the encryption dictionary is read: an encrypted file is
// refused at opening, so no document reaches the loader with a handler.
#include "engine/cos/document/security.h"

namespace pdfdrell::cos {

Expected<void, CosError> parse_encrypt_dictionary(Document&, Object, const Credential&) {
  return make_unexpected(
      CosError::unsupported_security("encrypted documents cannot be read yet"));
}

Object decrypt_object(const Document&, const crypt::SecurityHandler&, Object object,
                      std::uint32_t, std::uint16_t) {
  return object;
}

}  // namespace pdfdrell::cos
