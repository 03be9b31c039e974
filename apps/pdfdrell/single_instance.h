// One window serves each login session of a user: a later launch with files
// hands them over a local socket to the running process and ends.
//
// The socket and its lock file live in the local folder, which is the user's
// alone (0700); both ends also check that the other process runs as the same
// user (SO_PEERCRED), so another account cannot inject paths or pose as the
// running copy.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"

namespace pdfdrell::startup {

enum class HandOffKind { Open, Combine };

struct HandOffRequest {
  HandOffKind kind = HandOffKind::Open;
  std::vector<std::string> paths;  // never empty
  friend bool operator==(const HandOffRequest&, const HandOffRequest&) = default;
};

// Shared by the listener thread and the application object.
class HandOffQueue {
 public:
  using WakeUp = std::function<void()>;

  // Appends, or joins the last entry when it has the same kind, then wakes
  // the window while still holding the lock.
  void push(HandOffRequest request);
  // Replaces the wake-up; an empty one removes it. The wake-up must not take
  // this queue's lock.
  void set_wake_up(WakeUp wake_up);
  std::vector<HandOffRequest> take_all();

 private:
  std::mutex mutex_;  // guards pending_ and wake_up_
  std::vector<HandOffRequest> pending_;
  WakeUp wake_up_;
};

// The login session from /proc/self/sessionid; none when unset (4294967295).
std::optional<std::uint32_t> read_session_id(const std::filesystem::path& file = "/proc/self/sessionid");
// "instance-s{id}.sock", else "instance-{SESSIONNAME letters}.sock", else
// "instance.sock"; "portable-" before it in portable mode.
std::string instance_name(std::optional<std::uint32_t> session_id,
                          std::optional<std::string_view> session_name, bool portable);
// The socket's lock file: ".sock" replaced by ".lock".
std::filesystem::path lock_file_path(const std::filesystem::path& socket_path);

// {"combine":true,"open":[...]} and a line feed; never fails.
std::string request_line(std::span<const std::string> paths, bool combine);
// One request line as the listener reads it, trailing white space allowed.
Expected<HandOffRequest, std::string> parse_request_line(std::string_view line);

// The client: writes the request and waits for "ok\n".
Expected<void, std::string> hand_over_files(int fd, std::span<const std::string> paths,
                                            bool combine);
// Serves one accepted connection; the error is the warning's text.
Expected<void, std::string> serve_hand_over(HandOffQueue& queue, int fd);
// The body of the "single-instance" thread; never returns.
[[noreturn]] void run_single_instance_listener(std::shared_ptr<HandOffQueue> queue, int listen_fd);

struct ElectionOutcome {
  enum class Kind { HandedOver, Listening, Alone };
  Kind kind = Kind::Alone;
  std::shared_ptr<HandOffQueue> queue;  // when listening
};

struct ElectionSettings {
  std::filesystem::path folder;  // the instance folder
  std::string name;              // the socket's file name
  std::chrono::milliseconds lock_wait{5000};
};

ElectionOutcome elect_single_instance_at(const ElectionSettings& settings, bool hand_over,
                                         std::span<const std::string> files, bool combine);
// The election in the local folder; alone at once when there is none.
ElectionOutcome elect_single_instance(bool hand_over, std::span<const std::string> files,
                                      bool combine);

}  // namespace pdfdrell::startup
