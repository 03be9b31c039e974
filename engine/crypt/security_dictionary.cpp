#include "engine/crypt/security_dictionary.h"

namespace pdfdrell::crypt {

CryptMethod crypt_method_from_cfm(std::string_view cfm) {
  if (cfm == "V2") return CryptMethod::Rc4;
  if (cfm == "AESV2") return CryptMethod::AesV2;
  if (cfm == "AESV3") return CryptMethod::AesV3;
  return CryptMethod::None;
}

}  // namespace pdfdrell::crypt
