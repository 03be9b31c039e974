// Supervising a form or document script that runs on a worker thread: the
// frame polls it without blocking, shows the dialogs it asks for, enforces
// its time limits and applies its outcome as one step.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/expected.h"

namespace pdfdrell::ui::app {

// A question of the script for the user, as the worker sent it.
struct ScriptDialogRequest {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

// The finished run, opaque to the frame: the engine applies it.
struct ScriptOutcome {
  std::any payload;
};

// The worker's end sends; the frame polls.
class ScriptReplyChannel {
 public:
  enum class State { Waiting, Message, Closed };
  using Message = std::variant<ScriptDialogRequest, ScriptOutcome>;
  void send(Message message);
  void close();
  State poll(std::optional<Message>& out);

 private:
  std::mutex mutex_;  // guards the two members below
  std::vector<Message> messages_;
  bool closed_ = false;
};

// What the engine knew of the run when it started.
struct ScriptJob {
  std::uint64_t document_id = 0;
  const void* script_state = nullptr;  // identity of the session's shared state
  std::uint64_t revision = 0;
};

struct PendingScriptRun {
  std::shared_ptr<ScriptReplyChannel> reply;
  ScriptJob job;
  std::uint64_t page_at_start = 0;
  std::chrono::steady_clock::time_point started;
  std::optional<ScriptDialogRequest> dialog;
  std::uint32_t dialogs_shown = 0;
  bool dialog_was_shown = false;
};

inline constexpr std::chrono::seconds kScriptRunLimit{10};
inline constexpr std::chrono::seconds kScriptDialogLimit{300};

// The engine's side of a run. Scripts run on workers only once the engine
// offers these; until then no run is ever started.
class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  // Applies a finished run as one undoable step; the error's text is shown.
  virtual Expected<void, std::string> apply_outcome(const ScriptJob& job, ScriptOutcome outcome) = 0;
  // The session gets a private copy of the script state the worker holds.
  virtual void abandon(const ScriptJob& job) = 0;
  virtual void cancel(const ScriptJob& job) = 0;
  // Whether the session still uses the run's script state.
  virtual bool still_uses_state(const ScriptJob& job) const = 0;
};

}  // namespace pdfdrell::ui::app
