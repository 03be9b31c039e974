#include "engine/ui/app/file_watch.h"

#include <pthread.h>

#include "engine/base/log.h"
#include "engine/base/panic.h"

namespace pdfdrell::ui::app {

void WatchList::replace(std::vector<WatchEntry> entries) {
  entries_ = std::move(entries);
  std::map<std::uint64_t, std::optional<FileStamp>> kept;
  for (const WatchEntry& entry : entries_) {
    if (const auto found = candidates_.find(entry.document_id); found != candidates_.end()) {
      kept.insert(*found);
    }
  }
  candidates_ = std::move(kept);
}

std::vector<FileChangeEvent> WatchList::poll() {
  std::vector<FileChangeEvent> events;
  for (WatchEntry& entry : entries_) {
    const std::optional<FileStamp> now = file_stamp(entry.path);
    if (now == entry.stamp) {
      candidates_.erase(entry.document_id);
      continue;
    }
    const auto candidate = candidates_.find(entry.document_id);
    if (candidate == candidates_.end() || candidate->second != now) {
      candidates_[entry.document_id] = now;  // look again at the next poll
      continue;
    }
    candidates_.erase(candidate);
    if (!now) {
      // Gone, or no longer a plain file: nothing to read until it comes back.
      entry.stamp = now;
      continue;
    }
    auto read = read_regular_file(entry.path);
    if (!read) {
      entry.stamp = now;  // not tried again until the file changes once more
      continue;
    }
    const std::optional<FileStamp> after = file_stamp(entry.path);
    if (after != now) {
      candidates_[entry.document_id] = after;  // written to while being read
      continue;
    }
    entry.stamp = now;
    events.push_back(FileChangeEvent{entry.document_id, entry.path, now,
                                     std::make_shared<const ByteVector>(std::move(*read)),
                                     entry.generation});
  }
  return events;
}

void FileChangeInbox::push(std::vector<FileChangeEvent> events) {
  std::lock_guard lock(mutex_);
  for (FileChangeEvent& event : events) events_.push_back(std::move(event));
}

std::vector<FileChangeEvent> FileChangeInbox::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

std::unique_ptr<FileWatcher> FileWatcher::start(std::shared_ptr<FileChangeInbox> inbox,
                                                std::shared_ptr<toolkit::RepaintSignal> wake,
                                                std::chrono::milliseconds interval) {
  std::unique_ptr<FileWatcher> watcher(new FileWatcher);
  try {
    watcher->thread_ = std::thread([w = watcher.get(), inbox = std::move(inbox),
                                    wake = std::move(wake), interval]() mutable {
      ::pthread_setname_np(::pthread_self(), "pdfdrell-watch");
      w->run(std::move(inbox), std::move(wake), interval);
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return watcher;
}

FileWatcher::~FileWatcher() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool FileWatcher::send(std::vector<WatchEntry> entries) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    next_list_ = std::move(entries);
  }
  wake_.notify_all();
  return true;
}

void FileWatcher::run(std::shared_ptr<FileChangeInbox> inbox,
                      std::shared_ptr<toolkit::RepaintSignal> wake,
                      std::chrono::milliseconds interval) {
  WatchList list;
  try {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, interval, [&] { return closed_ || next_list_.has_value(); });
        if (closed_) return;
        if (next_list_) {
          list.replace(std::move(*next_list_));
          next_list_.reset();
        }
      }
      auto events = list.poll();
      if (events.empty()) continue;
      inbox->push(std::move(events));
      if (wake) wake->request();
    }
  } catch (...) {
    log::error("pdfdrell_ui::app::watch",
               "the file watch stopped: " + panic_message(std::current_exception()));
    std::lock_guard lock(mutex_);
    closed_ = true;  // the next changed list starts a new watcher
  }
}

}  // namespace pdfdrell::ui::app
