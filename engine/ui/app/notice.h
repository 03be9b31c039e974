// The window's one status notice: a short sentence about what just happened
// or failed. A new notice replaces the current one at once; there is no
// stack. Messages of document scripts wait in a queue and take the notice
// when it is free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace pdfdrell::ui::app {

struct Notice {
  std::string text;
  double first_drawn = 0;  // seconds of the UI clock; 0 until drawn
};

// What a script's message box asked to show alongside its text.
struct ScriptMessage {
  enum class Icon : std::uint8_t { Error = 0, Warning = 1, Question = 2, Status = 3 };
  std::string message;
  std::optional<std::string> title;
  Icon icon = Icon::Status;
};

inline constexpr double kNoticeSeconds = 3.5;
inline constexpr std::size_t kMaxQueuedScriptMessages = 100;

class StatusNotice {
 public:
  // Every setter's rule: a report of dropped script messages that is
  // replaced is owed again, the text is replaced and drawn afresh for its
  // full time, and the script detail goes.
  void replace(std::string text);

  const std::optional<Notice>& current() const { return current_; }
  const std::optional<ScriptMessage>& script_detail() const { return detail_; }
  // False when the queue is full: the message is counted as left out.
  bool queue_script_message(ScriptMessage message);
  std::size_t queued_script_messages() const { return queue_.size(); }
  std::uint64_t left_out_pending() const { return left_out_pending_; }
  std::uint64_t left_out_on_display() const { return left_out_on_display_; }
  void add_left_out(std::uint64_t count);

  // The display's step of one frame at `now` (seconds of the UI clock, above
  // 0): stamps the first drawing, expires the notice after its time and
  // takes the next script message. Answers whether a notice is to be drawn
  // now; `repaint_now` is set when an expiry brought up the next one.
  bool advance(double now, bool& repaint_now);

 private:
  void take_next();
  void owe_report_again();

  std::optional<Notice> current_;
  std::optional<ScriptMessage> detail_;
  std::deque<ScriptMessage> queue_;
  std::uint64_t left_out_pending_ = 0;
  std::uint64_t left_out_on_display_ = 0;
};

}  // namespace pdfdrell::ui::app
