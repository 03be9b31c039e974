// Finding recent files that are gone, on a "pdfdrell-recent" thread, since
// looking at a path on a network drive or a disconnected disk can take long.
// The frame removes what the check reports.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

class RecentFilesCheck {
 public:
  // Paths waiting for the next check.
  void request(std::vector<std::string> paths);
  // A path that stays in the recent list even when the running check names it.
  void keep(std::string path) { keep_.insert(std::move(path)); }

  // The frame's step: starts a check when paths wait (inline on this thread
  // when `inline_work`), removes the reported paths from `recent`, and ends
  // a finished check. A thread that cannot start drops its requests.
  void step(std::vector<std::string>& recent, bool inline_work,
            const std::shared_ptr<toolkit::RepaintSignal>& wake);

  bool running() const { return slot_ != nullptr; }

 private:
  struct Slot {
    std::mutex mutex;  // guards missing
    std::vector<std::string> missing;
  };
  static void check(const std::vector<std::string>& paths, Slot& slot,
                    const std::shared_ptr<toolkit::RepaintSignal>& wake);

  std::vector<std::string> requests_;
  std::shared_ptr<Slot> slot_;
  std::set<std::string> keep_;
};

}  // namespace pdfdrell::ui::app
