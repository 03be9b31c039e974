// The error of opening a document into a session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace pdfdrell::engine {

class OpenError {
 public:
  enum class Kind : std::uint8_t { Unreadable, PasswordRequired, WrongPassword, Other };

  static OpenError unreadable(std::string message) {
    return OpenError(Kind::Unreadable, std::move(message));
  }
  static OpenError password_required() { return OpenError(Kind::PasswordRequired, {}); }
  static OpenError wrong_password() { return OpenError(Kind::WrongPassword, {}); }
  // An error shown with its own text.
  static OpenError other(std::string text) { return OpenError(Kind::Other, std::move(text)); }
  // A caught internal failure of the opening; "unknown error" when it carried no text.
  static OpenError crashed(std::string_view failure_text) {
    std::string m = "reading it failed unexpectedly (";
    m += failure_text;
    m += ')';
    return unreadable(std::move(m));
  }

  Kind kind() const noexcept { return kind_; }
  // The message of Unreadable, the text of Other.
  const std::string& detail() const noexcept { return text_; }
  std::string text() const {
    switch (kind_) {
      case Kind::Unreadable: return "the file is not a readable PDF: " + text_;
      case Kind::PasswordRequired: return "the document is protected by a password";
      case Kind::WrongPassword: return "the password is incorrect";
      case Kind::Other: return text_;
    }
    return text_;
  }

  friend bool operator==(const OpenError&, const OpenError&) = default;

 private:
  OpenError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

inline std::string message(const OpenError& e) { return e.text(); }

}  // namespace pdfdrell::engine
