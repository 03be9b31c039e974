#include "engine/ui/app/last_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

TEST(LastViews, UsableViewsAmongTheFirstHundred) {
  std::string json = R"([
    {"path": "/a.pdf", "zoom": "fit-width", "display": "two-up", "page": 4, "cover": true},
    {"path": "/b.pdf", "zoom": "big", "display": "single"},
    {"path": "/c.pdf", "zoom": "150%", "display": "Continuous", "page": -1, "cover": "yes"},
    {"path": "", "zoom": "fit-page", "display": "single"},
    {"path": "/d.pdf", "zoom": "fit-page", "display": "sideways"}
  ])";
  const auto views = read_last_view_entries(json);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], (LastView{"/a.pdf", "fit-width", "two-up", 4, true}));
  EXPECT_EQ(views[1], (LastView{"/c.pdf", "150%", "Continuous", 0, false}));

  std::string many = "[";
  for (int i = 0; i < 150; ++i) {
    many += std::string(i ? "," : "") + R"({"path": "/f)" + std::to_string(i) +
            R"(.pdf", "zoom": "100", "display": "single"})";
  }
  many += "]";
  EXPECT_EQ(read_last_view_entries(many).size(), 100u);
}

class LastSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("session-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    a_ = write("a.pdf", 10);
    b_ = write("b.pdf", 3);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, int pages) {
    std::ofstream(dir_ / name, std::ios::binary) << testing::pdf_with_pages(pages);
    return *normalize_path((dir_ / name).string());
  }
  fs::path dir_;
  std::string a_, b_;
};

TEST_F(LastSession, ReopensAtTheStoredPagesAndActivatesTheActiveFile) {
  AppState app;
  app.set_reopen_last_session(true);
  app.set_last_session({{a_, 500}, {b_, 0}, {(dir_ / "gone.pdf").string(), 1}}, a_);
  app.reopen_last_session({});
  ASSERT_EQ(app.tabs().size(), 2u);
  EXPECT_EQ(app.tabs()[0].current_page, 9u) << "clamped to the last page";
  EXPECT_EQ(app.tabs()[0].back_history, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(app.tabs()[1].current_page, 0u);
  EXPECT_TRUE(app.tabs()[1].back_history.empty());
  EXPECT_EQ(app.active_tab(), 0u);
  app.reopen_last_session({});
  EXPECT_EQ(app.tabs().size(), 2u) << "used once";
}

TEST_F(LastSession, CommandLineFilesLinksAndTheSwitchOff) {
  fs::create_symlink(b_, dir_ / "link.pdf");
  AppState app;
  app.set_reopen_last_session(true);
  app.set_last_session({{a_, 1}, {(dir_ / "link.pdf").string(), 1}}, std::nullopt);
  const std::string command_line[] = {a_};
  app.reopen_last_session(command_line);
  EXPECT_TRUE(app.tabs().empty());

  AppState off;
  off.set_last_session({{a_, 1}}, a_);
  off.reopen_last_session({});
  off.set_reopen_last_session(true);
  off.reopen_last_session({});
  EXPECT_TRUE(off.tabs().empty()) << "consumed even when off";
}

}  // namespace
}  // namespace pdfdrell::ui::app
