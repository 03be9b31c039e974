#include "engine/cos/error.h"

namespace pdfdrell::cos {

std::string CosError::message() const {
  switch (kind_) {
    case Kind::NotPdf:
      return "not a PDF file (no %PDF- header)";
    case Kind::Syntax:
      return "syntax error at byte " + std::to_string(offset_) + ": " + text_;
    case Kind::MissingObject:
      // Only the number: a missing object has no generation worth naming.
      return "object " + std::to_string(id_.number) + " is missing";
    case Kind::NotDictionary:
      return "object " + id_.to_string() + " is not a dictionary";
    case Kind::Decode:
      return "stream data could not be decoded: " + text_;
    case Kind::PasswordRequired:
      return "the document is protected by a password";
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::UnsupportedSecurity:
      return "unsupported security: " + text_;
    case Kind::LockPoisoned:
      return "internal lock poisoned";
    case Kind::ReadOnly:
      return "this document was opened read-only with a decode limit and cannot be saved";
  }
  return {};
}

}  // namespace pdfdrell::cos
