#include "apps/pdfdrell/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "apps/pdfdrell/folders.h"
#include "apps/pdfdrell/logging.h"
#include "apps/pdfdrell/text.h"
#include "apps/pdfdrell/threads.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTarget = "QuibRado::single_instance";
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
constexpr std::size_t kReadChunk = 8 * 1024;
constexpr int kMaxNesting = 128;
constexpr std::string_view kNotConfirmed = "the running Quib Rado didn't confirm";

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Closes the descriptor when the scope ends.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

Expected<void, std::string> set_timeouts(int fd, std::chrono::milliseconds limit) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
    return make_unexpected(os_text(errno));
  }
  return {};
}

Expected<void, std::string> check_peer_is_us(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
    return make_unexpected(os_text(errno));
  }
  if (cred.uid != ::getuid()) {
    return make_unexpected("the other process runs as user " + std::to_string(cred.uid));
  }
  return {};
}

Expected<void, std::string> send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return make_unexpected(std::string("timed out"));
      return make_unexpected(os_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Bytes up to and including the first line feed, or until the stream ends or
// `limit` bytes are read.
Expected<std::string, std::string> read_line(int fd, std::size_t limit) {
  std::string line;
  char buffer[kReadChunk];
  while (line.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - line.size());
    const ssize_t n = ::recv(fd, buffer, want, MSG_PEEK);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return make_unexpected(std::string("timed out"));
      return make_unexpected(os_text(errno));
    }
    if (n == 0) break;
    // Consume only through the line feed so that nothing after it is taken.
    const auto* end = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(n)));
    const std::size_t take = end != nullptr ? static_cast<std::size_t>(end - buffer) + 1
                                            : static_cast<std::size_t>(n);
    const ssize_t got = ::recv(fd, buffer, take, 0);
    if (got <= 0) return make_unexpected(got == 0 ? std::string("connection closed") : os_text(errno));
    line.append(buffer, static_cast<std::size_t>(got));
    if (!line.empty() && line.back() == '\n') break;
  }
  return line;
}

// Unicode white space at the end, as UTF-8 sequences.
std::string_view trim_trailing_white_space(std::string_view text) {
  static constexpr std::string_view kWide[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
      "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
      "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  while (!text.empty()) {
    const char c = text.back();
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      text.remove_suffix(1);
      continue;
    }
    bool removed = false;
    for (std::string_view w : kWide) {
      if (text.ends_with(w)) {
        text.remove_suffix(w.size());
        removed = true;
        break;
      }
    }
    if (!removed) break;
  }
  return text;
}

// The deepest nesting of arrays and objects, counted outside strings; the
// parser is only given texts that stay below the limit.
int nesting_depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

void HandOffQueue::push(HandOffRequest request) {
  std::lock_guard lock(mutex_);
  if (!pending_.empty() && pending_.back().kind == request.kind) {
    auto& paths = pending_.back().paths;
    paths.insert(paths.end(), std::make_move_iterator(request.paths.begin()),
                 std::make_move_iterator(request.paths.end()));
  } else {
    pending_.push_back(std::move(request));
  }
  if (wake_up_) wake_up_();
}

void HandOffQueue::set_wake_up(WakeUp wake_up) {
  WakeUp old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(wake_up_, std::move(wake_up));
  }
  // The old one is released outside the lock: its captures may be heavy.
}

std::vector<HandOffRequest> HandOffQueue::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

std::optional<std::uint32_t> read_session_id(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text) || text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value >= 4294967295u) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string instance_name(std::optional<std::uint32_t> session_id,
                          std::optional<std::string_view> session_name, bool portable) {
  std::string name = "instance.sock";
  if (session_id) {
    name = "instance-s" + std::to_string(*session_id) + ".sock";
  } else if (session_name) {
    std::string kept;
    for (const char c : *session_name) {
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-';
      if (allowed && kept.size() < 32) kept += c;
    }
    if (!kept.empty()) name = "instance-" + kept + ".sock";
  }
  return portable ? "portable-" + name : name;
}

fs::path lock_file_path(const fs::path& socket_path) {
  fs::path lock = socket_path;
  lock.replace_extension("lock");
  return lock;
}

std::string request_line(std::span<const std::string> paths, bool combine) {
  nlohmann::json request = nlohmann::json::object();
  if (combine) request["combine"] = true;
  nlohmann::json open = nlohmann::json::array();
  for (const std::string& path : paths) open.push_back(to_valid_utf8(path));
  request["open"] = std::move(open);
  // Replacing keeps a text that slipped past the conversion from ending the
  // hand-over with an exception.
  return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Expected<HandOffRequest, std::string> parse_request_line(std::string_view line) {
  if (!is_valid_utf8(line)) return make_unexpected(std::string("the request is not UTF-8"));
  const std::string_view text = trim_trailing_white_space(line);
  if (nesting_depth(text) >= kMaxNesting) {
    return make_unexpected(std::string("the request is nested too deeply"));
  }
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return make_unexpected(std::string("the request is not JSON"));
  const std::string refused = "not an open request";
  if (!value.is_object()) return make_unexpected(refused);
  const auto open = value.find("open");
  if (open == value.end() || !open->is_array() || open->empty()) return make_unexpected(refused);
  HandOffRequest request;
  for (const auto& element : *open) {
    if (!element.is_string() || element.get_ref<const std::string&>().empty()) {
      return make_unexpected(refused);
    }
    request.paths.push_back(element.get<std::string>());
  }
  const auto combine = value.find("combine");
  const bool combined = combine != value.end() && combine->is_boolean() && combine->get<bool>();
  request.kind = combined ? HandOffKind::Combine : HandOffKind::Open;
  return request;
}

Expected<void, std::string> hand_over_files(int fd, std::span<const std::string> paths,
                                            bool combine) {
  if (auto set = set_timeouts(fd, std::chrono::seconds(5)); !set) return set;
  if (auto peer = check_peer_is_us(fd); !peer) return make_unexpected(peer.error());
  if (auto sent = send_all(fd, request_line(paths, combine)); !sent) return sent;
  auto reply = read_line(fd, 16);
  if (!reply) return make_unexpected(reply.error());
  if (*reply != "ok\n") return make_unexpected(std::string(kNotConfirmed));
  return {};
}

Expected<void, std::string> serve_hand_over(HandOffQueue& queue, int fd) {
  if (auto set = set_timeouts(fd, std::chrono::milliseconds(5000)); !set) return set;
  if (auto peer = check_peer_is_us(fd); !peer) return peer;
  auto line = read_line(fd, kMaxRequestBytes);
  if (!line) return make_unexpected(line.error());
  auto request = parse_request_line(*line);
  if (!request) return make_unexpected(request.error());
  queue.push(std::move(*request));
  return send_all(fd, "ok\n");
}

void run_single_instance_listener(std::shared_ptr<HandOffQueue> queue, int listen_fd) {
  for (;;) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    Expected<void, std::string> served = make_unexpected(std::string());
    if (fd < 0) {
      if (errno == EINTR) continue;
      served = make_unexpected(os_text(errno));
    } else {
      Fd connection(fd);
      served = serve_hand_over(*queue, connection.get());
    }
    if (!served) {
      log::warn(kTarget, "single instance: a launch's request failed (" + served.error() + ")");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

namespace {

// The folder must be ours and closed to everybody else; one left open by an
// older run is closed again.
Expected<void, std::string> prepare_private_folder(const fs::path& folder) {
  if (auto made = create_private_folders(folder); !made) return made;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return make_unexpected(os_text(errno));
  if (!S_ISDIR(st.st_mode)) return make_unexpected(std::string("not a folder"));
  if (st.st_uid != ::getuid()) {
    return make_unexpected("the folder belongs to user " + std::to_string(st.st_uid));
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return make_unexpected(os_text(errno));
  }
  return {};
}

bool fill_address(const fs::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.data(), text.size());
  return true;
}

}  // namespace

ElectionOutcome elect_single_instance_at(const ElectionSettings& settings, bool hand_over,
                                         std::span<const std::string> files, bool combine) {
  using Kind = ElectionOutcome::Kind;
  const fs::path socket_path = settings.folder / settings.name;
  if (auto ready = prepare_private_folder(settings.folder); !ready) {
    log::info(kTarget, "single instance off: can't listen at " + socket_path.string() + " (" +
                           ready.error() + ")");
    return {};
  }

  Fd lock(::open(lock_file_path(socket_path).c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() >= 0) {
    const auto start = std::chrono::steady_clock::now();
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      if (code == EINTR) continue;
      if (code == EWOULDBLOCK && std::chrono::steady_clock::now() - start < settings.lock_wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      log::info(kTarget, "single instance: no election lock (" + os_text(code) + ")");
      lock.reset();
      break;
    }
  }
  // Closing the descriptor at the end of the election releases the lock.

  sockaddr_un address{};
  if (!fill_address(socket_path, address)) {
    log::info(kTarget, "single instance off: can't listen at " + socket_path.string() +
                           " (the path is too long for a socket)");
    return {};
  }
  const auto* raw = reinterpret_cast<const sockaddr*>(&address);

  for (int failed_connects = 0;;) {
    if (failed_connects >= 3) return {};
    Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (client.get() >= 0 && ::connect(client.get(), raw, sizeof address) == 0) {
      if (!hand_over) return {};
      if (auto handed = hand_over_files(client.get(), files, combine); handed) {
        return {Kind::HandedOver, nullptr};
      } else {
        log::warn(kTarget, "couldn't hand the files to the running Quib Rado (" + handed.error() +
                               "); opening a new window");
        return {};
      }
    }
    client.reset();
    ++failed_connects;
    if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT) {
      const int code = errno;
      if (code == EACCES || code == EPERM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      log::info(kTarget, "single instance off: can't clear " + socket_path.string() + " (" +
                             os_text(code) + ")");
      return {};
    }
    (void)create_private_folders(settings.folder);
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.get() < 0) {
      log::info(kTarget, "single instance off: can't listen at " + socket_path.string() + " (" +
                             os_text(errno) + ")");
      return {};
    }
    if (::bind(listener.get(), raw, sizeof address) != 0) {
      const int code = errno;
      if (code == EADDRINUSE) continue;
      log::info(kTarget, "single instance off: can't listen at " + socket_path.string() + " (" +
                             os_text(code) + ")");
      return {};
    }
    ::chmod(socket_path.c_str(), 0600);
    if (::listen(listener.get(), 128) != 0) {
      log::info(kTarget, "single instance off: can't listen at " + socket_path.string() + " (" +
                             os_text(errno) + ")");
      return {};
    }
    auto queue = std::make_shared<HandOffQueue>();
    const int listen_fd = listener.release();
    auto started = start_detached_thread(
        "single-instance", [queue, listen_fd] { run_single_instance_listener(queue, listen_fd); });
    if (!started) {
      ::close(listen_fd);
      log::warn(kTarget, "single instance off: no listener thread (" + started.error() + ")");
      return {};
    }
    return {Kind::Listening, std::move(queue)};
  }
}

ElectionOutcome elect_single_instance(bool hand_over, std::span<const std::string> files,
                                      bool combine) {
  const auto folder = local_folder();
  if (!folder) return {};
  const auto session_name = environment_text("SESSIONNAME");
  ElectionSettings settings;
  settings.folder = *folder;
  settings.name = instance_name(read_session_id(),
                                session_name ? std::optional<std::string_view>(*session_name)
                                             : std::nullopt,
                                detect_portable_mode().portable_folder.has_value());
  return elect_single_instance_at(settings, hand_over, files, combine);
}

}  // namespace pdfdrell::startup
