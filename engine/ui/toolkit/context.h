// What the application sees of its window each pass: repaint requests (from
// any thread), window commands, and the window's current state.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/toolkit/input.h"

namespace pdfdrell::ui::toolkit {

// Wakes the event loop from any thread. Once the window is gone a request
// does nothing, so a worker or a second-launch listener that outlives the
// window never touches it.
class RepaintSignal {
 public:
  using Poster = std::function<void()>;

  explicit RepaintSignal(Poster poster = {}) : poster_(std::move(poster)) {}
  void request();
  // Asks for a pass once `delay` has passed.
  void request_after(std::chrono::steady_clock::duration delay);
  // Called by the shell before the window system goes away.
  void close();
  bool closed() const;

  // The loop's side: the earliest pending deadline, and clearing it once due.
  std::optional<std::chrono::steady_clock::time_point> deadline() const;
  bool take_if_due(std::chrono::steady_clock::time_point now);

 private:
  mutable std::mutex mutex_;  // guards every member below
  Poster poster_;
  bool closed_ = false;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, straight alpha
  bool empty() const { return width <= 0 || height <= 0; }
};

struct ViewportCommand {
  enum class Kind {
    Title,
    Focus,
    Restore,       // leave the minimised state
    Close,
    CancelClose,
    InnerSize,
    Position,
    Decorations,
    Fullscreen,
    RequestAttention,
    Icon,  // the images in `icons`, of several sizes
  };
  Kind kind = Kind::Focus;
  std::string text;
  float x = 0, y = 0;
  bool flag = false;
  std::vector<IconImage> icons;
};

struct WindowInfo {
  float x = 0, y = 0, width = 0, height = 0;  // inner rectangle, points
  float pixels_per_point = 1;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool close_requested = false;
};

class Context {
 public:
  Context();

  void request_repaint() { repaint_->request(); }
  void request_repaint_after(std::chrono::steady_clock::duration delay) {
    repaint_->request_after(delay);
  }
  // A handle for other threads; it stays safe to use after the window closes.
  std::shared_ptr<RepaintSignal> repaint_signal() const { return repaint_; }

  void send(ViewportCommand command) { commands_.push_back(std::move(command)); }
  std::vector<ViewportCommand> take_commands() { return std::exchange(commands_, {}); }

  const WindowInfo& window() const { return window_; }
  std::uint64_t pass_number() const { return pass_number_; }
  std::vector<std::string> take_dropped_files() { return std::exchange(dropped_files_, {}); }
  // Values kept for the passes of this window, each under its own key (one
  // part of the application publishes, another reads).
  void set_temp(std::string key, std::any value) { temp_.insert_or_assign(std::move(key), std::move(value)); }
  template <class T>
  const T* temp(std::string_view key) const {
    const auto it = temp_.find(key);
    return it == temp_.end() ? nullptr : std::any_cast<T>(&it->second);
  }

  // The keyboard input of this pass; readers may consume what they act on.
  FrameInput& input() { return input_; }
  const FrameInput& input() const { return input_; }

  // The shell's side.
  void set_repaint_signal(std::shared_ptr<RepaintSignal> signal) { repaint_ = std::move(signal); }
  void set_window(const WindowInfo& info) { window_ = info; }
  void set_pass_number(std::uint64_t n) { pass_number_ = n; }
  void add_dropped_file(std::string path) { dropped_files_.push_back(std::move(path)); }

 private:
  std::shared_ptr<RepaintSignal> repaint_;
  std::vector<ViewportCommand> commands_;
  std::vector<std::string> dropped_files_;
  FrameInput input_;
  std::map<std::string, std::any, std::less<>> temp_;
  WindowInfo window_;
  std::uint64_t pass_number_ = 0;
};

}  // namespace pdfdrell::ui::toolkit
