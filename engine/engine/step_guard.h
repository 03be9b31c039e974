// The guard around the steps of a batch that work on private copies or call
// large components: an unexpected internal failure inside the step (an
// exception of the step's code or of a library it calls) ends the step, not
// the engine call, and becomes a message the batch decides about.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace pdfdrell::engine {

// What a guarded step gives back: its own result, or the failure's message.
template <class T>
class GuardedOutcome {
 public:
  static GuardedOutcome done(T value) { return GuardedOutcome(std::in_place_index<0>, std::move(value)); }
  static GuardedOutcome failed(std::string message) {
    return GuardedOutcome(std::in_place_index<1>, std::move(message));
  }

  bool ok() const noexcept { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const std::string& message() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, class V>
  GuardedOutcome(std::in_place_index_t<I> i, V&& v) : state_(i, std::forward<V>(v)) {}
  std::variant<T, std::string> state_;
};

// The message of a caught failure: the text it carries (a standard exception's
// what(), a thrown string or C string), else "unknown error".
std::string failure_message(const std::exception_ptr& failure);

// Runs `step`; never retries. Whatever the step built in its own copies is
// dropped with them when it fails.
template <class F>
auto run_guarded(F&& step) -> GuardedOutcome<std::invoke_result_t<F&>> {
  using T = std::invoke_result_t<F&>;
  try {
    return GuardedOutcome<T>::done(step());
  } catch (...) {
    return GuardedOutcome<T>::failed(failure_message(std::current_exception()));
  }
}

// The texts a batch builds around a caught failure.
// "{label} failed unexpectedly ({message}); the document was not changed"
std::string batch_step_failed_text(std::string_view label, std::string_view message);
// "writing the XFA data failed unexpectedly ({message})"
std::string xfa_write_failed_text(std::string_view message);
// "the form's scripts failed unexpectedly ({message})"
std::string form_scripts_failed_text(std::string_view message);
// "laying out the XFA text failed unexpectedly ({message})"
std::string xfa_layout_failed_text(std::string_view message);

}  // namespace pdfdrell::engine
