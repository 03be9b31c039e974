#include "engine/ui/app/pinned_folders.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void scan_pinned_folders(const std::vector<std::string>& folders, FolderScanSlot& slot,
                         const std::shared_ptr<toolkit::RepaintSignal>& wake) {
  std::vector<FolderListing> listings;
  listings.reserve(folders.size());
  for (const std::string& folder : folders) listings.push_back(list_pdf_files(folder));
  {
    std::lock_guard lock(slot.mutex);
    slot.listings = std::move(listings);
  }
  if (wake) wake->request();
}

void AppState::refresh_pinned_folders(double now) {
  poll_pinned_folder_scan();
  if (folder_scan_slot_) return;
  SavedSettings& s = settings_;
  if (s.pinned_folders.empty()) {
    folder_listings_.clear();
    return;
  }
  // A clock that went backwards starts a scan.
  if (!s.pinned_folders_changed && last_folder_scan_ && now >= *last_folder_scan_ &&
      now < *last_folder_scan_ + 5.0) {
    return;
  }
  s.pinned_folders_changed = false;
  last_folder_scan_ = now;
  auto slot = std::make_shared<FolderScanSlot>();
  std::shared_ptr<toolkit::RepaintSignal> wake = ui_context_ ? ui_context_->repaint_signal() : nullptr;
  if (inline_work_) {
    scan_pinned_folders(s.pinned_folders, *slot, wake);
  } else {
    try {
      std::thread([folders = s.pinned_folders, slot, wake] {
        ::pthread_setname_np(::pthread_self(), "pdfdrell-folders");
        scan_pinned_folders(folders, *slot, wake);
      }).detach();
    } catch (const std::system_error&) {
      return;  // a later refresh tries again
    }
  }
  folder_scan_slot_ = std::move(slot);
  poll_pinned_folder_scan();
}

void AppState::poll_pinned_folder_scan() {
  if (!folder_scan_slot_) return;
  std::optional<std::vector<FolderListing>> result;
  {
    std::lock_guard lock(folder_scan_slot_->mutex);
    result = std::exchange(folder_scan_slot_->listings, std::nullopt);
  }
  if (result) {
    folder_scan_slot_.reset();
    const auto& pinned = settings_.pinned_folders;
    std::erase_if(*result, [&](const FolderListing& listing) {
      return std::find(pinned.begin(), pinned.end(), listing.folder) == pinned.end();
    });
    folder_listings_ = std::move(*result);
    return;
  }
  if (folder_scan_slot_.use_count() == 1) folder_scan_slot_.reset();
}

void AppState::unpin_folder(const std::string& path) {
  const auto same = [&](const std::string& folder) { return folder == path; };
  std::erase_if(settings_.pinned_folders, same);
  std::erase_if(settings_.pinned_folders_collapsed, same);
  std::erase_if(settings_.pinned_folder_files, same);
  std::erase_if(folder_listings_, [&](const FolderListing& listing) { return listing.folder == path; });
}

}  // namespace pdfdrell::ui::app
