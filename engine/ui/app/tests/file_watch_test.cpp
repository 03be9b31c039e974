#include "engine/ui/app/file_watch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine/edit_op.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WatchFolder {
 public:
  WatchFolder() : path_(fs::temp_directory_path() / ("watch-test-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~WatchFolder() { fs::remove_all(path_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
    return (path_ / name).string();
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Moves the file's times so that a rewrite within one clock tick still shows.
void bump_times(const std::string& path, int seconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 1'000'000'000 + seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(WatchList, ReadsAChangeOnlyOnceItHeldStillOverTwoPolls) {
  WatchFolder dir;
  const std::string path = dir.write("a.pdf", "one");
  WatchList list;
  list.replace({WatchEntry{path, file_stamp(path), 7, 3}});
  EXPECT_TRUE(list.poll().empty());

  dir.write("a.pdf", "two, longer");
  EXPECT_TRUE(list.poll().empty()) << "first sight of the change";
  dir.write("a.pdf", "three, longer still");
  EXPECT_TRUE(list.poll().empty()) << "moved again: not stable yet";
  const auto events = list.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].document_id, 7u);
  EXPECT_EQ(events[0].generation, 3u);
  EXPECT_EQ(std::string(as_chars(*events[0].bytes).begin(), as_chars(*events[0].bytes).end()),
            "three, longer still");
  EXPECT_EQ(events[0].stamp, file_stamp(path));
  EXPECT_TRUE(list.poll().empty()) << "reported once";
}

TEST(WatchList, NeverFollowsALinkPlantedAtThePath) {
  WatchFolder dir;
  const std::string path = dir.write("a.pdf", "one");
  const std::string secret = dir.write("secret", "private bytes");
  WatchList list;
  list.replace({WatchEntry{path, file_stamp(path), 1, 0}});
  fs::remove(path);
  fs::create_symlink(secret, path);
  EXPECT_EQ(file_stamp(path), std::nullopt);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.poll().empty());
}

TEST(FileWatcher, TheThreadReportsAndWakesTheWindow) {
  WatchFolder dir;
  const std::string path = dir.write("a.pdf", "one");
  auto inbox = std::make_shared<FileChangeInbox>();
  int wakes = 0;
  auto wake = std::make_shared<toolkit::RepaintSignal>([&] { ++wakes; });
  auto watcher = FileWatcher::start(inbox, wake, 10ms);
  ASSERT_TRUE(watcher);
  ASSERT_TRUE(watcher->send({WatchEntry{path, file_stamp(path), 1, 0}}));
  dir.write("a.pdf", "two, longer");
  std::vector<FileChangeEvent> events;
  for (int i = 0; i < 2000 && events.empty(); ++i) {
    std::this_thread::sleep_for(5ms);
    events = inbox->take_all();
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_GT(wakes, 0);
  watcher.reset();  // closes the channel and joins
}

class WatchStep : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.write("doc.pdf", testing::pdf_with_pages(2));
    app_ = AppState::start_services();
    ASSERT_EQ(app_->open_file_with_fragment(path_, std::nullopt, {}), OpenOutcome::OpenedNow);
    app_->set_inline_work(true);
    app_->logic(context_);
  }
  // Two frames: the change is seen, then read once it held still.
  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) app_->logic(context_);
  }

  WatchFolder dir_;
  std::string path_;
  std::unique_ptr<AppState> app_;
  toolkit::Context context_;
};

TEST_F(WatchStep, ACleanDocumentIsReloadedInPlace) {
  app_->tabs_for_testing()[0].current_page = 1;
  dir_.write("doc.pdf", testing::pdf_with_pages(5));
  frames();
  ASSERT_EQ(app_->tabs().size(), 1u);
  EXPECT_EQ(app_->tabs()[0].page_count, 5u);
  EXPECT_EQ(app_->tabs()[0].current_page, 1u) << "the view is kept";
  EXPECT_TRUE(app_->tabs()[0].reloaded);
  EXPECT_FALSE(app_->tabs()[0].changed_on_disk);
}

TEST_F(WatchStep, TheSameBytesWrittenAgainAreNotReloaded) {
  const auto generation = app_->file_watch().generations.at(app_->tabs()[0].document_id);
  dir_.write("doc.pdf", testing::pdf_with_pages(2));
  bump_times(path_, 5);
  frames(3);
  EXPECT_FALSE(app_->tabs()[0].reloaded);
  EXPECT_EQ(app_->file_watch().generations.at(app_->tabs()[0].document_id), generation + 1)
      << "the new stamp was recorded";
  frames(3);
  EXPECT_EQ(app_->file_watch().generations.at(app_->tabs()[0].document_id), generation + 1)
      << "the same change is not reported again";
}

TEST_F(WatchStep, UnsavedChangesFlagTheTabInstead) {
  const std::uint64_t id = app_->tabs()[0].document_id;
  app_->engine().set_dispatcher(std::make_shared<engine::testing::FakeDispatcher>());
  auto changed = app_->engine().apply_batch(id, engine::EditOp(engine::ops::SetDocumentInfo{"Title", "x"}));
  ASSERT_TRUE(changed) << changed.error().text();
  ASSERT_TRUE(app_->engine().find(id)->dirty());
  dir_.write("doc.pdf", testing::pdf_with_pages(5));
  frames();
  EXPECT_TRUE(app_->tabs()[0].changed_on_disk);
  EXPECT_EQ(app_->tabs()[0].page_count, 2u);
  // The Reload action reads the file again and drops the unsaved work.
  app_->request_file_reload(id);
  frames(1);
  EXPECT_EQ(app_->tabs()[0].page_count, 5u);
  EXPECT_FALSE(app_->tabs()[0].changed_on_disk);
}

TEST_F(WatchStep, AFileThatBecameUnreadableReportsTheReload) {
  dir_.write("doc.pdf", "not a pdf at all, and longer than before");
  frames();
  ASSERT_TRUE(app_->notice());
  EXPECT_TRUE(app_->notice()->text.starts_with("Couldn't reload doc.pdf: ")) << app_->notice()->text;
  EXPECT_EQ(app_->tabs()[0].page_count, 2u);
}

TEST_F(WatchStep, TurningTheWatchOffSendsAnEmptyList) {
  EXPECT_EQ(app_->file_watch().last_sent.size(), 1u);
  app_->set_reload_changed_files(false);
  frames(1);
  EXPECT_TRUE(app_->file_watch().last_sent.empty());
  dir_.write("doc.pdf", testing::pdf_with_pages(5));
  frames(3);
  EXPECT_EQ(app_->tabs()[0].page_count, 2u);
  app_->set_reload_changed_files(true);
  frames(1);
  EXPECT_EQ(app_->file_watch().last_sent.size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::ui::app
