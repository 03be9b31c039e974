// What the caller of open_document gives to unlock an encrypted file: a
// password (or none), or a security handler established earlier for a file
// with the same identifier, in which case no password is tried.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/base/bytes.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::cos {

class Credential {
 public:
  struct Password {
    // Absent: the caller has no password. Present but empty is a password too.
    std::optional<ByteVector> bytes;
  };
  struct Established {
    ByteVector file_id;
    crypt::SharedSecurityHandler handler;
  };

  // No password: the empty user password is still tried.
  static Credential none() { return Credential(Password{}); }
  static Credential password(std::string_view text) {
    return Credential(Password{ByteVector(text.begin(), text.end())});
  }
  static Credential password(ByteVector bytes) { return Credential(Password{std::move(bytes)}); }
  static Credential established(ByteVector file_id, crypt::SharedSecurityHandler handler) {
    return Credential(Established{std::move(file_id), std::move(handler)});
  }

  Credential(Credential&& other) noexcept = default;
  Credential& operator=(Credential&& other) noexcept {
    if (this != &other) {
      wipe();
      value_ = std::move(other.value_);
    }
    return *this;
  }
  Credential(const Credential&) = delete;
  Credential& operator=(const Credential&) = delete;
  ~Credential() { wipe(); }

  const Password* as_password() const noexcept { return std::get_if<Password>(&value_); }
  const Established* as_established() const noexcept { return std::get_if<Established>(&value_); }

 private:
  explicit Credential(std::variant<Password, Established> value) : value_(std::move(value)) {}
  void wipe() noexcept {
    if (auto* p = std::get_if<Password>(&value_); p && p->bytes) secure_wipe(*p->bytes);
  }

  std::variant<Password, Established> value_;
};

}  // namespace pdfdrell::cos
