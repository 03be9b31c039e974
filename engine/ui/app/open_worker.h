// The document-open worker: one background thread that reads files and opens
// them into engine sessions, so that opening never blocks the window. Each job
// carries its own reply channel; the frame polls the channels without
// blocking.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/base/threads.h"
#include "engine/engine/open_context.h"
#include "engine/engine/open_error.h"
#include "engine/engine/session.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

// Jobs waiting beyond this many are refused unless sent first.
inline constexpr std::size_t kMaxWaitingJobs = 16;
// The largest file the worker reads.
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{1} << 30;


// Reads a regular file without following a link at the path, at most `limit`
// bytes; the error is the system's text.
Expected<ByteVector, std::string> read_regular_file(const std::filesystem::path& path,
                                                    std::uint64_t limit = kMaxInputBytes);

// What the file system said of a file when it was opened; equal files give
// equal stamps, a rewrite a different one.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// None when the path cannot be read or leads to a directory.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

struct OpenSource {
  struct File { std::filesystem::path path; };
  struct Bytes { std::shared_ptr<const ByteVector> bytes; };
  std::variant<File, Bytes> where;
};

// A password that is overwritten with zeros when dropped.
class WipedText {
 public:
  WipedText() = default;
  explicit WipedText(std::string text) : text_(std::move(text)) {}
  WipedText(WipedText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  WipedText& operator=(WipedText&& other) noexcept;
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { wipe(); }
  std::string_view view() const { return text_; }
  void wipe();

 private:
  std::string text_;
};

struct OpenReply {
  std::uint64_t job_id = 0;
  Expected<engine::Session, engine::OpenError> result;
};

// One job's channel: the worker sends at most one reply; dropping the sending
// end without a reply closes it.
class OpenReplyChannel {
 public:
  enum class State { Waiting, Replied, Closed };
  void send(OpenReply reply);
  void close();
  // Non-blocking; the reply is handed out once.
  State poll(std::optional<OpenReply>& out);

 private:
  std::mutex mutex_;
  std::optional<OpenReply> reply_;
  bool closed_ = false;
};

class OpenReplySender {
 public:
  explicit OpenReplySender(std::shared_ptr<OpenReplyChannel> channel) : channel_(std::move(channel)) {}
  OpenReplySender(OpenReplySender&&) noexcept = default;
  OpenReplySender& operator=(OpenReplySender&&) noexcept;
  ~OpenReplySender();
  void send(OpenReply reply);

 private:
  std::shared_ptr<OpenReplyChannel> channel_;
};

struct OpenJob {
  engine::SessionOpenContext settings;
  OpenReplySender reply;
  std::string name;
  std::optional<std::string> path;
  OpenSource source;
  std::optional<WipedText> password;
  std::uint64_t job_id = 0;

  // The job and the receiving end of its reply channel.
  static std::pair<OpenJob, std::shared_ptr<OpenReplyChannel>> make(
      engine::SessionOpenContext settings, std::uint64_t job_id, std::string name,
      std::optional<std::string> path, OpenSource source, std::optional<WipedText> password);
};

class OpenWorker {
 public:
  // Starts the "pdfdrell-open" thread; the error is the system's text.
  static Expected<std::shared_ptr<OpenWorker>, std::string> start();

  Expected<void, std::string> send(OpenJob job, bool first);
  void set_wake_handle(std::shared_ptr<toolkit::RepaintSignal> signal);
  // Drops every waiting job (closing its channel); the thread ends without
  // starting another.
  void stop();
  std::size_t waiting() const;

 private:
  friend void open_worker_main(const std::shared_ptr<OpenWorker>& worker);
  mutable std::mutex mutex_;  // guards every member below
  std::condition_variable wake_;
  std::deque<OpenJob> queue_;
  std::shared_ptr<toolkit::RepaintSignal> wake_handle_;
  bool stopped_ = false;
};

// The worker thread's body: takes jobs in order until stopped.
void open_worker_main(const std::shared_ptr<OpenWorker>& worker);

// Opens bytes into a session; a fault inside becomes the not-readable error
// "reading it failed unexpectedly (...)".
Expected<engine::Session, engine::OpenError> open_session_guarded(
    const engine::SessionOpenContext& settings, std::string name, std::optional<std::string> path,
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password);

}  // namespace pdfdrell::ui::app
