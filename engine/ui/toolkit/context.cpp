#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::toolkit {

void RepaintSignal::request() { request_after(std::chrono::steady_clock::duration::zero()); }

void RepaintSignal::request_after(std::chrono::steady_clock::duration delay) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  const auto when = std::chrono::steady_clock::now() + delay;
  if (!deadline_ || when < *deadline_) deadline_ = when;
  // Posting under the lock keeps close() from finishing while a post is on
  // its way to a window system that is being shut down.
  if (poster_) poster_();
}

void RepaintSignal::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  poster_ = nullptr;
}

bool RepaintSignal::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::optional<std::chrono::steady_clock::time_point> RepaintSignal::deadline() const {
  std::lock_guard lock(mutex_);
  return deadline_;
}

bool RepaintSignal::take_if_due(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!deadline_ || *deadline_ > now) return false;
  deadline_.reset();
  return true;
}

Context::Context() : repaint_(std::make_shared<RepaintSignal>()) {}

void Context::run_input_hooks() {
  for (const auto& plugin : plugins_->all()) plugin->input_hook(*this, input_);
}

void Context::run_begin_pass_hooks() {
  for (const auto& plugin : plugins_->all()) plugin->begin_pass(*this);
}

void Context::run_end_pass_hooks(const PassOutput& output) {
  for (const auto& plugin : plugins_->all()) plugin->end_pass(*this, output);
}

}  // namespace pdfdrell::ui::toolkit
