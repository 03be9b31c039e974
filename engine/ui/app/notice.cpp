#include "engine/ui/app/notice.h"

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

void StatusNotice::owe_report_again() {
  left_out_pending_ = saturating_add(left_out_pending_, left_out_on_display_);
  left_out_on_display_ = 0;
}

void StatusNotice::replace(std::string text) {
  owe_report_again();
  current_ = Notice{std::move(text), 0};
  detail_.reset();
}

bool StatusNotice::queue_script_message(ScriptMessage message) {
  if (queue_.size() >= kMaxQueuedScriptMessages) {
    add_left_out(1);
    return false;
  }
  queue_.push_back(std::move(message));
  return true;
}

void StatusNotice::add_left_out(std::uint64_t count) {
  left_out_pending_ = saturating_add(left_out_pending_, count);
}

void StatusNotice::take_next() {
  if (!queue_.empty()) {
    ScriptMessage next = std::move(queue_.front());
    queue_.pop_front();
    current_ = Notice{next.message, 0};
    detail_ = std::move(next);
    return;
  }
  if (left_out_pending_ == 0) return;
  const std::uint64_t n = left_out_pending_;
  current_ = Notice{i18n::tr_plural(n, "{n} more message from the form's scripts was left out.",
                                    "{n} more messages from the form's scripts were left out."),
                    0};
  left_out_pending_ = 0;
  left_out_on_display_ = n;
}

bool StatusNotice::advance(double now, bool& repaint_now) {
  repaint_now = false;
  if (!current_) {
    detail_.reset();
    owe_report_again();
    take_next();
    if (!current_) return false;
  }
  if (current_->first_drawn == 0) current_->first_drawn = now;
  if (now - current_->first_drawn > kNoticeSeconds) {
    current_.reset();
    detail_.reset();
    left_out_on_display_ = 0;  // the report was seen
    take_next();
    repaint_now = current_.has_value();
    return false;
  }
  return true;
}

}  // namespace pdfdrell::ui::app
