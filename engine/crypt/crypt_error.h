// The security handler's error and the texts the object model shows for it.
#pragma once

#include <cstdint>
#include <string>

namespace pdfdrell::crypt {

struct CryptError {
  enum class Kind : std::uint8_t { WrongPassword, Unsupported, Malformed };

  Kind kind = Kind::WrongPassword;
  std::string detail;  // empty for WrongPassword

  static CryptError wrong_password() { return {Kind::WrongPassword, {}}; }
  static CryptError unsupported(std::string detail) { return {Kind::Unsupported, std::move(detail)}; }
  static CryptError malformed(std::string detail) { return {Kind::Malformed, std::move(detail)}; }

  bool operator==(const CryptError&) const = default;
};

// "the password is incorrect", "unsupported security handler: {detail}" or
// "malformed encryption dictionary: {detail}".
std::string message(const CryptError& error);

}  // namespace pdfdrell::crypt
