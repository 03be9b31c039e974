#include "engine/ui/toolkit/storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace pdfdrell::ui::toolkit {
namespace {

namespace fs = std::filesystem;

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("storage-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(StorageTest, KeysSurviveAFlushAndAReloadInAFolderMadeOnTheWay) {
  const fs::path file = dir_ / "nested" / "storage.json";
  Storage storage = Storage::load(file);
  EXPECT_FALSE(storage.get("pdfdrell"));
  storage.set("pdfdrell", R"({"theme":"dark"})");
  storage.set("window", "ünïcode \"quoted\"\n");
  ASSERT_TRUE(storage.flush());

  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the preferences are the user's alone";

  Storage again = Storage::load(file);
  EXPECT_EQ(again.get("pdfdrell"), R"({"theme":"dark"})");
  EXPECT_EQ(again.get("window"), "ünïcode \"quoted\"\n");
  again.remove("window");
  ASSERT_TRUE(again.flush());
  EXPECT_FALSE(Storage::load(file).get("window"));
  // No temporary file is left beside it.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(StorageTest, UnreadableFilesGiveAnEmptyStorage) {
  fs::create_directories(dir_);
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"not json", "{\"pdfdrell\": "},
      {"an array", "[1,2]"},
      {"non-text values are dropped", "{\"pdfdrell\": 5}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "storage.json";
    std::ofstream(file) << c.text;
    EXPECT_FALSE(Storage::load(file).get("pdfdrell"));
  }
  // A folder where the file should be.
  fs::create_directories(dir_ / "folder.json");
  EXPECT_FALSE(Storage::load(dir_ / "folder.json").get("pdfdrell"));
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
