// The document-script state a session shares with its script worker: one
// record behind one lock. A holder that fails while it holds the lock
// poisons it; later holders are refused, so nothing builds on a half-changed
// state. The JavaScript host completes the record with its own tables.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "engine/engine/field_serials.h"

namespace pdfdrell::engine {

struct ScriptState {
  FieldSerials field_serials;
};

class SharedScriptState {
 public:
  SharedScriptState() = default;
  explicit SharedScriptState(ScriptState state) : state_(std::move(state)) {}

  // Runs `f` on the state under the lock; nothing when the lock is poisoned.
  // A failure inside `f` poisons the lock and goes on to the caller.
  template <class F>
  auto with_state(F&& f) -> std::optional<std::conditional_t<
      std::is_void_v<std::invoke_result_t<F&, ScriptState&>>, bool,
      std::invoke_result_t<F&, ScriptState&>>> {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::nullopt;
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F&, ScriptState&>>) {
        f(state_);
        return true;
      } else {
        return f(state_);
      }
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

  // A private copy of the state behind a new lock; none when poisoned.
  std::shared_ptr<SharedScriptState> detached_copy() const {
    std::lock_guard lock(mutex_);
    if (poisoned_) return nullptr;
    return std::make_shared<SharedScriptState>(state_);
  }

 private:
  mutable std::mutex mutex_;  // guards state_ and poisoned_
  bool poisoned_ = false;
  ScriptState state_;
};

}  // namespace pdfdrell::engine
