#include "engine/ui/app/recent_check.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

namespace pdfdrell::ui::app {

void RecentFilesCheck::request(std::vector<std::string> paths) {
  requests_.insert(requests_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
}

void RecentFilesCheck::check(const std::vector<std::string>& paths, Slot& slot,
                             const std::shared_ptr<toolkit::RepaintSignal>& wake) {
  for (const std::string& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) continue;
    {
      std::lock_guard lock(slot.mutex);
      slot.missing.push_back(path);
    }
    if (wake) wake->request();
  }
}

void RecentFilesCheck::step(std::vector<std::string>& recent, bool inline_work,
                            const std::shared_ptr<toolkit::RepaintSignal>& wake) {
  // 1. Start: a new check replaces the one before; its later reports are lost.
  if (!requests_.empty()) {
    std::vector<std::string> paths = std::exchange(requests_, {});
    auto slot = std::make_shared<Slot>();
    if (inline_work) {
      check(paths, *slot, wake);
      slot_ = std::move(slot);
    } else {
      try {
        std::thread([paths = std::move(paths), slot, wake] {
          ::pthread_setname_np(::pthread_self(), "pdfdrell-recent");
          check(paths, *slot, wake);
        }).detach();
        slot_ = std::move(slot);
      } catch (const std::system_error&) {
        // Dropped without a word; the next request tries again.
      }
    }
  }
  if (!slot_) return;
  // 2. Reports.
  std::vector<std::string> missing;
  {
    std::lock_guard lock(slot_->mutex);
    missing = std::exchange(slot_->missing, {});
  }
  if (!missing.empty() && !recent.empty()) {
    std::erase_if(recent, [&](const std::string& path) {
      return keep_.count(path) == 0 && std::find(missing.begin(), missing.end(), path) != missing.end();
    });
  }
  // 3. End: the worker has let go of the slot.
  if (slot_.use_count() == 1) {
    std::lock_guard lock(slot_->mutex);
    if (slot_->missing.empty()) {
      slot_.reset();
      keep_.clear();
    }
  }
}

}  // namespace pdfdrell::ui::app
