// What the caller of open_document gives to unlock an encrypted file: a
// password (or none), or a security handler established earlier for a file
// with the same identifier, in which case no password is tried.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/bytes.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::cos {

class Credential {
 public:
  enum class Kind : std::uint8_t { Password, Established };

  // No password: the empty user password is still tried.
  static Credential none() { return Credential(Kind::Password); }
  static Credential password(std::string_view text) {
    return password(ByteVector(text.begin(), text.end()));
  }
  // Present but empty is a password too.
  static Credential password(ByteVector bytes) {
    Credential c(Kind::Password);
    c.password_ = std::move(bytes);
    return c;
  }
  static Credential established(ByteVector file_id, crypt::SharedSecurityHandler handler) {
    Credential c(Kind::Established);
    c.file_id_ = std::move(file_id);
    c.handler_ = std::move(handler);
    return c;
  }

  Credential(Credential&& other) noexcept = default;
  Credential& operator=(Credential&& other) noexcept {
    if (this != &other) {
      wipe();
      kind_ = other.kind_;
      password_ = std::move(other.password_);
      file_id_ = std::move(other.file_id_);
      handler_ = std::move(other.handler_);
    }
    return *this;
  }
  Credential(const Credential&) = delete;
  Credential& operator=(const Credential&) = delete;
  ~Credential() { wipe(); }

  Kind kind() const noexcept { return kind_; }
  // Password: the bytes, or nothing when the caller has no password.
  const std::optional<ByteVector>& password_bytes() const noexcept { return password_; }
  // Established: the identifier of the file the handler was made for, and the handler.
  const ByteVector& file_id() const noexcept { return file_id_; }
  const crypt::SharedSecurityHandler& handler() const noexcept { return handler_; }

 private:
  explicit Credential(Kind kind) : kind_(kind) {}
  void wipe() noexcept {
    if (password_) secure_wipe(*password_);
  }

  Kind kind_;
  std::optional<ByteVector> password_;
  ByteVector file_id_;
  crypt::SharedSecurityHandler handler_;
};

}  // namespace pdfdrell::cos
