// A document password held by the engine. It can be moved but not copied, so
// every holder is visible in the code, and it overwrites its bytes when it
// goes. It has no text conversion and no stream operator: a password never
// reaches a log or a message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/bytes.h"

namespace pdfdrell::engine {

class Password {
 public:
  explicit Password(std::string_view text) : text_(text) {}
  Password(Password&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  Password& operator=(Password&& other) noexcept {
    if (this != &other) {
      wipe();
      text_ = std::move(other.text_);
      other.wipe();
    }
    return *this;
  }
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;
  ~Password() { wipe(); }

  // A deliberate second holder, for a reopen or a worker.
  Password duplicate() const { return Password(text_); }
  std::string_view view() const noexcept { return text_; }
  ByteVector bytes() const { return ByteVector(text_.begin(), text_.end()); }

  // The shared form a render source carries; the last holder wipes it.
  std::shared_ptr<const std::string> share() const;

  friend bool operator==(const Password& a, const Password& b) noexcept {
    return a.text_ == b.text_;
  }

 private:
  void wipe() noexcept {
    secure_wipe(text_.data(), text_.size());
    text_.clear();
  }
  std::string text_;
};

inline std::optional<Password> password_from(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return Password(*text);
}

inline std::shared_ptr<const std::string> Password::share() const {
  return std::shared_ptr<const std::string>(new std::string(text_), [](const std::string* s) {
    auto* owned = const_cast<std::string*>(s);
    secure_wipe(owned->data(), owned->size());
    delete owned;
  });
}

}  // namespace pdfdrell::engine
