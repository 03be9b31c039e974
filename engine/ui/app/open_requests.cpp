// Moving open requests forward each frame: the open worker's replies become
// tabs or password prompts, one password prompt at a time.
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

using Values = std::initializer_list<std::pair<std::string_view, std::string>>;

bool asks_for_password(const OpenReply& reply) {
  if (reply.result) return false;
  const auto kind = reply.result.error().kind();
  return kind == engine::OpenError::Kind::PasswordRequired ||
         kind == engine::OpenError::Kind::WrongPassword;
}

}  // namespace

void AppState::collect_open_replies() {
  if (prompt_target_) {
    const bool waiting = std::any_of(pending_opens_.begin(), pending_opens_.end(),
                                     [&](const PendingOpen& p) { return p.job_id == *prompt_target_; });
    if (!waiting) prompt_target_.reset();
  }
  std::vector<PendingOpen> list = std::exchange(pending_opens_, {});
  std::vector<PendingOpen> kept;
  for (PendingOpen& pending : list) {
    // Checked for each request: a reply handled here may open a prompt.
    if (frame_is_modal()) {
      kept.push_back(std::move(pending));
      continue;
    }
    std::optional<OpenReply> reply = std::exchange(pending.stashed, std::nullopt);
    if (!reply) {
      const auto state = pending.reply->poll(reply);
      if (state == OpenReplyChannel::State::Waiting) {
        kept.push_back(std::move(pending));
        continue;
      }
      if (state == OpenReplyChannel::State::Closed) {
        if (prompt_target_ == pending.job_id) prompt_target_.reset();
        show_notice_fmt("Couldn't open {name}: the background worker stopped",
                        Values{{"name", pending.name}});
        continue;
      }
    }
    if (prompt_target_ == pending.job_id) {
      prompt_target_.reset();
    } else if (prompt_target_ && asks_for_password(*reply)) {
      // Only one password prompt is worked on at a time.
      pending.stashed = std::move(reply);
      kept.push_back(std::move(pending));
      continue;
    }
    handle_open_reply(std::move(pending), std::move(*reply));
  }
  // Requests made while the step ran go after the kept ones.
  for (PendingOpen& added : pending_opens_) kept.push_back(std::move(added));
  pending_opens_ = std::move(kept);
}

void AppState::handle_open_reply(PendingOpen pending, OpenReply reply) {
  if (reply.result) {
    add_opened_document(std::move(*reply.result), pending.stamp, pending.activate);
    finish_new_tab(pending.layout, pending.destination, pending.command);
    return;
  }
  const engine::OpenError& error = reply.result.error();
  if (!asks_for_password(reply)) {
    show_notice_fmt("Couldn't open {name}: {e}", Values{{"name", pending.name}, {"e", error.text()}});
    return;
  }
  std::shared_ptr<const ByteVector> bytes = pending.bytes;
  if (!bytes && pending.path) {
    // The worker does not send the bytes back; the prompt reads them again.
    if (auto read = read_regular_file(*pending.path)) {
      bytes = std::make_shared<const ByteVector>(std::move(*read));
    }
  }
  PasswordPrompt prompt;
  prompt.name = pending.name;
  prompt.path = pending.path;
  if (error.kind() == engine::OpenError::Kind::WrongPassword) prompt.message = "Incorrect password. Try again.";
  prompt.stamp = pending.stamp;
  prompt.destination = pending.destination;
  prompt.bytes = std::move(bytes);
  prompt.command = pending.command;
  prompt.layout = pending.layout;
  prompt.activate = pending.activate;
  password_prompt_.emplace(std::move(prompt));
}

void AppState::answer_open_password(std::optional<std::string> typed) {
  if (!password_prompt_) return;
  PasswordPrompt prompt = std::move(*password_prompt_);
  password_prompt_.reset();
  if (!typed) return;  // cancelled
  WipedText password(std::move(*typed));
  if (typed) secure_wipe(typed->data(), typed->size());
  if (ui_context_ == nullptr && prompt.bytes) {
    // Before the first frame there is no worker to wait for.
    const std::size_t tabs_before = tabs_.size();
    auto opened = open_pdf_bytes_now(prompt.name, prompt.path, prompt.bytes, password.view(), prompt.activate);
    if (!opened) {
      show_notice_fmt("Couldn't open {name}: {e}", Values{{"name", prompt.name}, {"e", opened.error()}});
      return;
    }
    if (password_prompt_) {
      password_prompt_->destination = prompt.destination;
      password_prompt_->command = prompt.command;
      password_prompt_->layout = prompt.layout;
      return;
    }
    if (tabs_.size() > tabs_before) finish_new_tab(prompt.layout, prompt.destination, prompt.command);
    return;
  }
  OpenSource source = prompt.bytes ? OpenSource{OpenSource::Bytes{prompt.bytes}}
                                   : OpenSource{OpenSource::File{prompt.path.value_or(std::string())}};
  OpenRequest request{prompt.name,  prompt.path,        std::move(password),  std::move(source),
                      prompt.stamp, prompt.destination, prompt.command,       prompt.activate};
  auto started = start_open_worker(std::move(request), true);
  if (!started) {
    show_notice_fmt("Couldn't open {name}: {e}", Values{{"name", prompt.name}, {"e", started.error()}});
    return;
  }
  for (PendingOpen& pending : pending_opens_) {
    if (pending.job_id != *started) continue;
    pending.layout = prompt.layout;
    pending.bytes = prompt.bytes;
  }
  prompt_target_ = *started;
}

}  // namespace pdfdrell::ui::app
