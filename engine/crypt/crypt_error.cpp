#include "engine/crypt/crypt_error.h"

namespace pdfdrell::crypt {

std::string message(const CryptError& error) {
  switch (error.kind) {
    case CryptError::Kind::WrongPassword: return "the password is incorrect";
    case CryptError::Kind::Unsupported: return "unsupported security handler: " + error.detail;
    case CryptError::Kind::Malformed: return "malformed encryption dictionary: " + error.detail;
  }
  return "the password is incorrect";
}

}  // namespace pdfdrell::crypt
