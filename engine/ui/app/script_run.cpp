// The frame's supervision of the running form script.
#include "engine/ui/app/script_run.h"

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void ScriptReplyChannel::send(Message message) {
  std::lock_guard lock(mutex_);
  if (!closed_) messages_.push_back(std::move(message));
}

void ScriptReplyChannel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

ScriptReplyChannel::State ScriptReplyChannel::poll(std::optional<Message>& out) {
  std::lock_guard lock(mutex_);
  if (!messages_.empty()) {
    out = std::move(messages_.front());
    messages_.erase(messages_.begin());
    return State::Message;
  }
  return closed_ ? State::Closed : State::Waiting;
}

void AppState::start_script_run(PendingScriptRun run, std::shared_ptr<ScriptRunner> runner) {
  script_run_ = std::move(run);
  script_runner_ = std::move(runner);
}

bool AppState::script_run_is_current(const PendingScriptRun& run) const {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return false;
  if (tabs_[*active_tab_].document_id != run.job.document_id) return false;
  if (engine_.javascript_off()) return false;
  const engine::Session* session = engine_.find(run.job.document_id);
  if (session == nullptr || session->revision() != run.job.revision) return false;
  if (!script_runner_ || !script_runner_->still_uses_state(run.job)) return false;
  for (const DocTab& tab : tabs_) {
    if (tab.document_id == run.job.document_id) return tab.current_page == run.page_at_start;
  }
  return false;
}

void AppState::supervise_script_run() {
  if (!script_run_) return;
  PendingScriptRun run = std::move(*script_run_);
  script_run_.reset();
  const auto now = script_clock_ ? script_clock_() : std::chrono::steady_clock::now();
  const auto repaint_after = [&](std::chrono::milliseconds delay) {
    if (ui_context_ != nullptr) ui_context_->request_repaint_after(delay);
  };
  if (!script_run_is_current(run)) {
    // Dropped without a word; the session keeps a state of its own.
    engine::Session* session = engine_.find(run.job.document_id);
    if (session != nullptr && script_runner_ && script_runner_->still_uses_state(run.job)) {
      session->detach_script_state();
    }
    return;
  }
  const auto timed_out = [&] {
    script_runner_->cancel(run.job);
    show_notice("The form script timed out; its result was discarded");
  };
  if (!run.dialog && now - run.started > kScriptRunLimit) return timed_out();
  if (run.dialog) {
    if (now - run.started > kScriptDialogLimit) return timed_out();
    repaint_after(std::chrono::seconds(1));
    script_run_ = std::move(run);  // the worker waits for the user's answer
    return;
  }
  std::optional<ScriptReplyChannel::Message> message;
  switch (run.reply->poll(message)) {
    case ScriptReplyChannel::State::Waiting:
      repaint_after(std::chrono::milliseconds(16));
      script_run_ = std::move(run);
      return;
    case ScriptReplyChannel::State::Closed:
      script_runner_->abandon(run.job);
      show_notice("The form script stopped unexpectedly");
      return;
    case ScriptReplyChannel::State::Message:
      break;
  }
  if (auto* dialog = std::get_if<ScriptDialogRequest>(&*message)) {
    run.dialog = std::move(*dialog);
    if (run.dialogs_shown != UINT32_MAX) ++run.dialogs_shown;
    run.dialog_was_shown = true;
    run.started = now;  // each dialog gets its own time
    repaint_after(std::chrono::seconds(1));
    script_run_ = std::move(run);
    return;
  }
  auto applied = script_runner_->apply_outcome(run.job, std::move(std::get<ScriptOutcome>(*message)));
  if (!applied) {
    set_notice_string(std::move(applied.error()));
    return;
  }
  for (DocTab& tab : tabs_) {
    const engine::Session* session = engine_.find(tab.document_id);
    if (tab.document_id == run.job.document_id && session != nullptr) {
      tab.page_count = session->page_count();
      break;
    }
  }
}

}  // namespace pdfdrell::ui::app
