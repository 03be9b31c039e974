// The error of the object model. Its display text is what users see, so the
// wording is fixed; components above carry a CosError inside their own errors.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/cos/object_id.h"

namespace pdfdrell::filters {
struct FilterError;
}

namespace pdfdrell::cos {

class CosError {
 public:
  enum class Kind : std::uint8_t {
    NotPdf,
    Syntax,
    MissingObject,
    NotDictionary,
    Decode,
    PasswordRequired,
    WrongPassword,
    UnsupportedSecurity,
    LockPoisoned,
    ReadOnly,
  };

  static CosError not_pdf() { return CosError(Kind::NotPdf); }
  static CosError syntax(std::string message, std::uint64_t offset) {
    CosError e(Kind::Syntax);
    e.text_ = std::move(message);
    e.offset_ = offset;
    return e;
  }
  static CosError missing_object(std::uint32_t number) {
    CosError e(Kind::MissingObject);
    e.id_ = ObjectId{number, 0};
    return e;
  }
  static CosError not_dictionary(ObjectId id) {
    CosError e(Kind::NotDictionary);
    e.id_ = id;
    return e;
  }
  // `text` is the filter error's own display text.
  static CosError decode(std::string text) {
    CosError e(Kind::Decode);
    e.text_ = std::move(text);
    return e;
  }
  // A Decode error showing the filter error's own text.
  static CosError from_filter_error(const filters::FilterError& error);
  static CosError password_required() { return CosError(Kind::PasswordRequired); }
  static CosError wrong_password() { return CosError(Kind::WrongPassword); }
  static CosError unsupported_security(std::string text) {
    CosError e(Kind::UnsupportedSecurity);
    e.text_ = std::move(text);
    return e;
  }
  static CosError lock_poisoned() { return CosError(Kind::LockPoisoned); }
  static CosError read_only() { return CosError(Kind::ReadOnly); }

  Kind kind() const noexcept { return kind_; }
  // The payload text: the syntax message, the decode or security detail.
  const std::string& detail() const noexcept { return text_; }
  // The byte offset of a Syntax error.
  std::uint64_t offset() const noexcept { return offset_; }
  // The object number of MissingObject, the id of NotDictionary.
  std::uint32_t object_number() const noexcept { return id_.number; }
  ObjectId object_id() const noexcept { return id_; }

  std::string message() const;

  friend bool operator==(const CosError&, const CosError&) = default;

 private:
  explicit CosError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string text_;
  std::uint64_t offset_ = 0;
  ObjectId id_{};
};

inline std::string message(const CosError& e) { return e.message(); }

}  // namespace pdfdrell::cos
