// The listing of the Home page's pinned folders, kept fresh by a scan on a
// "pdfdrell-folders" thread at most every 5 seconds while the Home page is
// drawn, or at once after the pins changed.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/app/small_helpers.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

// Where a running scan leaves its listings; present while the scan runs or
// its result waits. The main thread knows the scan has ended when it is the
// slot's only holder.
struct FolderScanSlot {
  std::mutex mutex;  // guards listings
  std::optional<std::vector<FolderListing>> listings;
};

// Lists every folder and puts the listings into the slot; asks for a repaint when done.
void scan_pinned_folders(const std::vector<std::string>& folders, FolderScanSlot& slot,
                         const std::shared_ptr<toolkit::RepaintSignal>& wake);

}  // namespace pdfdrell::ui::app
