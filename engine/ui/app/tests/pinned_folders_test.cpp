#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

struct Folders {
  fs::path root = fs::temp_directory_path() / ("pinned-test-" + std::to_string(::getpid()));
  Folders() {
    for (const char* name : {"a", "b"}) {
      fs::create_directories(root / name);
      std::ofstream(root / name / "one.pdf") << "%PDF-1.4\n";
    }
  }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string folder(const char* name) const { return (root / name).string(); }
};

TEST(PinnedFolders, ScansAtMostEveryFiveSecondsOrWhenThePinsChange) {
  Folders folders;
  AppState app;
  app.set_inline_work(true);
  app.refresh_pinned_folders(10);  // nothing pinned
  EXPECT_TRUE(app.folder_listings().empty());

  app.settings().pinned_folders = {folders.folder("a")};
  app.settings().pinned_folders_changed = true;
  app.refresh_pinned_folders(10);
  ASSERT_EQ(app.folder_listings().size(), 1u);
  EXPECT_EQ(app.folder_listings()[0].files.size(), 1u);
  EXPECT_FALSE(app.settings().pinned_folders_changed);
  EXPECT_FALSE(app.folder_scan_running());

  // A new file shows only once a scan runs again.
  std::ofstream(folders.root / "a" / "two.pdf") << "%PDF-1.4\n";
  app.refresh_pinned_folders(14.9);
  EXPECT_EQ(app.folder_listings()[0].files.size(), 1u);
  app.refresh_pinned_folders(15);
  EXPECT_EQ(app.folder_listings()[0].files.size(), 2u);
  // A clock that went backwards scans again.
  std::ofstream(folders.root / "a" / "three.pdf") << "%PDF-1.4\n";
  app.refresh_pinned_folders(3);
  EXPECT_EQ(app.folder_listings()[0].files.size(), 3u);

  // Pinning scans on the next frame whatever the time.
  app.settings().pinned_folders.push_back(folders.folder("b"));
  app.settings().pinned_folders_changed = true;
  app.refresh_pinned_folders(3.5);
  ASSERT_EQ(app.folder_listings().size(), 2u);
  EXPECT_EQ(app.folder_listings()[1].folder, folders.folder("b"));

  // Unpinning takes the folder out of every list at once.
  app.settings().pinned_folders_collapsed = {folders.folder("a"), folders.folder("b")};
  app.settings().pinned_folder_files = {folders.folder("a")};
  app.unpin_folder(folders.folder("a"));
  EXPECT_EQ(app.settings().pinned_folders, std::vector<std::string>{folders.folder("b")});
  EXPECT_EQ(app.settings().pinned_folders_collapsed, std::vector<std::string>{folders.folder("b")});
  EXPECT_TRUE(app.settings().pinned_folder_files.empty());
  ASSERT_EQ(app.folder_listings().size(), 1u);
  EXPECT_EQ(app.folder_listings()[0].folder, folders.folder("b"));

  // Without pins the listings go.
  app.unpin_folder(folders.folder("b"));
  app.refresh_pinned_folders(100);
  EXPECT_TRUE(app.folder_listings().empty());
}

TEST(PinnedFolders, AFolderUnpinnedDuringItsScanDoesNotComeBack) {
  Folders folders;
  AppState app;  // scans on their own thread
  app.settings().pinned_folders = {folders.folder("a"), folders.folder("b")};
  app.settings().pinned_folders_changed = true;
  app.refresh_pinned_folders(1);
  app.unpin_folder(folders.folder("a"));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (app.folder_scan_running() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    app.poll_pinned_folder_scan();
  }
  ASSERT_FALSE(app.folder_scan_running());
  ASSERT_EQ(app.folder_listings().size(), 1u);
  EXPECT_EQ(app.folder_listings()[0].folder, folders.folder("b"));
}

}  // namespace
}  // namespace pdfdrell::ui::app
