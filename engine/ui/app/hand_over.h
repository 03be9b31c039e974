// Files that reach the window from other threads and from a second launch:
// the three hand-over lists (filled by workers under their own locks) and
// the source of a second process's requests.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pdfdrell::ui::app {

struct HandOverOpen {
  std::string path;
  bool activate = true;
};

struct HandOverFailure {
  std::string name;
  std::string error;
};

// Created empty with the application and shared with worker threads. The
// frame swaps each list out whole under its lock and works on the copy.
class HandOverLists {
 public:
  void push_immediate(HandOverOpen open) { push(immediate_mutex_, immediate_, std::move(open)); }
  void push_when_idle(HandOverOpen open) { push(idle_mutex_, idle_, std::move(open)); }
  void push_failure(HandOverFailure failure) { push(failure_mutex_, failures_, std::move(failure)); }

  std::vector<HandOverOpen> take_immediate() { return take(immediate_mutex_, immediate_); }
  std::vector<HandOverOpen> take_when_idle() { return take(idle_mutex_, idle_); }
  std::vector<HandOverFailure> take_failures() { return take(failure_mutex_, failures_); }

 private:
  template <class T>
  static void push(std::mutex& mutex, std::vector<T>& list, T value) {
    std::lock_guard lock(mutex);
    list.push_back(std::move(value));
  }
  template <class T>
  static std::vector<T> take(std::mutex& mutex, std::vector<T>& list) {
    std::lock_guard lock(mutex);
    return std::exchange(list, {});
  }

  std::mutex immediate_mutex_;  // guards immediate_
  std::vector<HandOverOpen> immediate_;
  std::mutex idle_mutex_;  // guards idle_
  std::vector<HandOverOpen> idle_;
  std::mutex failure_mutex_;  // guards failures_
  std::vector<HandOverFailure> failures_;
};

// One request of a second process.
struct HandOverRequest {
  enum class Kind { Open, Combine, Close };
  Kind kind = Kind::Open;
  std::vector<std::string> paths;
};

// Answers the requests that arrived since the last call and forgets them.
using HandOverSource = std::function<std::vector<HandOverRequest>()>;

}  // namespace pdfdrell::ui::app
