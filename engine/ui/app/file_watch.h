// Watching the files of the open tabs for changes on disk. A watcher thread
// ("pdfdrell-watch") polls the files it is told about and reports a changed
// file with its new bytes; the frame decides whether to reload or to flag.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/ui/app/open_worker.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

// One watched file: the stamp the UI last accepted for it (none: unknown)
// and the generation of that acceptance.
struct WatchEntry {
  std::string path;
  std::optional<FileStamp> stamp;
  std::uint64_t document_id = 0;
  std::uint64_t generation = 0;
  friend bool operator==(const WatchEntry&, const WatchEntry&) = default;
};

struct FileChangeEvent {
  std::uint64_t document_id = 0;
  std::string path;
  std::optional<FileStamp> stamp;
  std::shared_ptr<const ByteVector> bytes;
  std::uint64_t generation = 0;
};

// The watcher's polling of one list. A change is read only once the file's
// size and times have held still over two polls, so that a file still being
// written is never taken half-done; the stamp is taken again after reading
// and the read is thrown away when it moved meanwhile.
class WatchList {
 public:
  void replace(std::vector<WatchEntry> entries);
  std::vector<FileChangeEvent> poll();
  const std::vector<WatchEntry>& entries() const { return entries_; }

 private:
  std::vector<WatchEntry> entries_;
  // The stamp seen at the previous poll for a file that differs from its entry.
  std::map<std::uint64_t, std::optional<FileStamp>> candidates_;
};

// Reports not yet handled, shared with the watcher thread.
class FileChangeInbox {
 public:
  void push(std::vector<FileChangeEvent> events);
  std::vector<FileChangeEvent> take_all();

 private:
  std::mutex mutex_;  // guards events_
  std::vector<FileChangeEvent> events_;
};

// The watcher thread with its channel. Dropping it closes the channel and
// waits for the thread.
class FileWatcher {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{500};

  // None when the thread cannot be started.
  static std::unique_ptr<FileWatcher> start(std::shared_ptr<FileChangeInbox> inbox,
                                            std::shared_ptr<toolkit::RepaintSignal> wake,
                                            std::chrono::milliseconds interval = kPollInterval);
  ~FileWatcher();
  // False when the watcher has gone.
  bool send(std::vector<WatchEntry> entries);

 private:
  FileWatcher() = default;
  void run(std::shared_ptr<FileChangeInbox> inbox, std::shared_ptr<toolkit::RepaintSignal> wake,
           std::chrono::milliseconds interval);

  std::mutex mutex_;  // guards the three members below
  std::condition_variable wake_;
  std::optional<std::vector<WatchEntry>> next_list_;
  bool closed_ = false;
  std::thread thread_;
};

// The frame's side of the watch.
struct FileWatchState {
  std::optional<std::uint64_t> reload_request;
  std::unique_ptr<FileWatcher> watcher;
  std::vector<WatchEntry> last_sent;
  std::map<std::uint64_t, FileStamp> seen_stamps;
  std::map<std::uint64_t, FileStamp> recorded_stamps;
  std::map<std::uint64_t, std::uint64_t> generations;
  std::optional<FileChangeEvent> held_back;
  std::shared_ptr<FileChangeInbox> inbox = std::make_shared<FileChangeInbox>();
  WatchList inline_list;  // polled by the frame itself in inline mode
};

}  // namespace pdfdrell::ui::app
