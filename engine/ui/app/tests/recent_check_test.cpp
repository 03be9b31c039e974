#include "engine/ui/app/recent_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Recent : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("recent-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    here_ = (dir_ / "here.pdf").string();
    std::ofstream(here_) << "x";
    gone_ = (dir_ / "gone.pdf").string();
    kept_ = (dir_ / "kept.pdf").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string here_, gone_, kept_;
};

TEST_F(Recent, GoneFilesLeaveTheListUnlessKept) {
  RecentFilesCheck check;
  std::vector<std::string> recent = {here_, gone_, kept_};
  check.keep(kept_);
  check.request(recent);
  check.step(recent, true, nullptr);
  EXPECT_EQ(recent, (std::vector<std::string>{here_, kept_}));
  EXPECT_FALSE(check.running()) << "the check is over and the keep list is cleared";
  check.request({kept_});
  check.step(recent, true, nullptr);
  EXPECT_EQ(recent, (std::vector<std::string>{here_}));
}

TEST_F(Recent, OnAThreadTheReportsArriveLater) {
  RecentFilesCheck check;
  std::vector<std::string> recent = {gone_, here_};
  check.request(recent);
  for (int i = 0; i < 2000 && (check.running() || recent.size() == 2); ++i) {
    check.step(recent, false, nullptr);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(recent, (std::vector<std::string>{here_}));
  EXPECT_FALSE(check.running());
}

TEST_F(Recent, NothingWaitingStartsNothing) {
  RecentFilesCheck check;
  std::vector<std::string> recent = {gone_};
  check.step(recent, false, nullptr);
  EXPECT_FALSE(check.running());
  EXPECT_EQ(recent.size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::ui::app
