// A feature component's error carried whole inside an engine error. The
// engine shows it with the feature's own text and lets callers that know the
// type look at it again; the value is immutable, so copies share it.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace pdfdrell::engine {

namespace detail {
// Outside the class, so that its member `message` does not hide the feature
// error's own function from argument-dependent lookup.
template <class T>
std::string display_of(const void* value) {
  return message(*static_cast<const T*>(value));
}
}  // namespace detail

class WrappedError {
 public:
  // `E` needs a `message(const E&)` found by argument-dependent lookup that
  // gives its display text, as every component's error has.
  template <class E>
    requires(!std::is_same_v<std::remove_cvref_t<E>, WrappedError>)
  static WrappedError of(E error) {
    using T = std::remove_cvref_t<E>;
    WrappedError w;
    w.value_ = std::make_shared<const T>(std::move(error));
    w.type_ = &typeid(T);
    w.text_ = &detail::display_of<T>;
    return w;
  }

  // The feature error's own display, with nothing added.
  std::string message() const { return value_ ? text_(value_.get()) : std::string(); }

  template <class E>
  const E* get() const noexcept {
    return value_ && *type_ == typeid(E) ? static_cast<const E*>(value_.get()) : nullptr;
  }

 private:
  WrappedError() = default;

  std::shared_ptr<const void> value_;
  const std::type_info* type_ = nullptr;
  std::string (*text_)(const void*) = nullptr;
};

inline std::string message(const WrappedError& e) { return e.message(); }

}  // namespace pdfdrell::engine
