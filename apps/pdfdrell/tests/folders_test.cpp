#include "apps/pdfdrell/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "apps/pdfdrell/tests/capture_log.h"
#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (const char* old = std::getenv(name)) {
      saved_.emplace_back(name, std::string(old));
    } else {
      saved_.emplace_back(name, std::nullopt);
    }
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PortableMode, MarkersAndWhatTheyLeadTo) {
  auto& log = testing::CaptureLog::instance();
  struct Case {
    const char* name;
    const char* marker_file;    // created as a file, or null
    const char* marker_folder;  // created as a folder, or null
    bool block_data;            // a file named PdfDrellData is in the way
    bool portable;
    bool refused;
  };
  const Case cases[] = {
      {"no marker", nullptr, nullptr, false, false, false},
      {"portable.txt", "portable.txt", nullptr, false, true, false},
      {"PdfDrell.portable", "PdfDrell.portable", nullptr, false, true, false},
      {"a folder named portable.txt", nullptr, "portable.txt", false, false, false},
      {"unwritable data folder", "portable.txt", nullptr, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.reset();
    testing::TempFolder dir;
    if (c.marker_file) std::ofstream(dir / c.marker_file) << "";
    if (c.marker_folder) fs::create_directories(dir / c.marker_folder);
    if (c.block_data) std::ofstream(dir / "PdfDrellData") << "in the way";
    const PortableState state = detect_portable_mode_in(dir.path());
    EXPECT_EQ(state.portable_folder.has_value(), c.portable);
    EXPECT_EQ(state.refusal.has_value(), c.refused);
    if (c.portable) {
      EXPECT_EQ(*state.portable_folder, dir / "PdfDrellData");
      EXPECT_TRUE(fs::is_directory(dir / "PdfDrellData"));
      EXPECT_FALSE(fs::exists(dir / "PdfDrellData" / ".write-test"));
      EXPECT_TRUE(log.contains("portable mode: settings are kept in " + (dir / "PdfDrellData").string()));
    }
    if (c.refused) {
      EXPECT_EQ(state.refusal->marker, dir / c.marker_file);
      EXPECT_EQ(state.refusal->folder, dir / "PdfDrellData");
      EXPECT_TRUE(log.contains("portable mode is off: " + (dir / c.marker_file).string() +
                               " was found, but " + (dir / "PdfDrellData").string() +
                               " can't be written ("));
    }
    if (!c.portable && !c.refused) {
      EXPECT_TRUE(log.records().empty());
    }
  }
  EXPECT_FALSE(detect_portable_mode_in(std::nullopt).portable_folder);
}

TEST(PortableMode, WriteTestNeverFollowsAPlantedLink) {
  // A link planted as the test file must not let the probe truncate the
  // file it points at: the folder then counts as unwritable.
  testing::TempFolder dir;
  std::ofstream(dir / "portable.txt") << "";
  fs::create_directories(dir / "PdfDrellData");
  const fs::path victim = dir / "precious.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, dir / "PdfDrellData" / ".write-test");
  const PortableState state = detect_portable_mode_in(dir.path());
  EXPECT_FALSE(state.portable_folder);
  ASSERT_TRUE(state.refusal);
  EXPECT_EQ(fs::file_size(victim), 7u);
  std::ifstream in(victim);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
}

TEST(PortableMode, LeftoversAndExistingData) {
  testing::TempFolder dir;
  std::ofstream(dir / "portable.txt") << "";
  std::ofstream(dir / "PdfDrell.portable") << "";
  fs::create_directories(dir / "PdfDrellData");
  std::ofstream(dir / "PdfDrellData" / "settings.json") << "{}";
  std::ofstream(dir / "PdfDrellData" / ".write-test") << "left by an earlier run";
  const PortableState state = detect_portable_mode_in(dir.path());
  ASSERT_TRUE(state.portable_folder);
  EXPECT_EQ(*state.portable_folder, dir / "PdfDrellData");
  EXPECT_FALSE(fs::exists(dir / "PdfDrellData" / ".write-test")) << "the leftover is truncated and removed";
  EXPECT_EQ(fs::file_size(dir / "PdfDrellData" / "settings.json"), 2u) << "existing content is untouched";
}

TEST(PortableMode, MarkerLinks) {
  {
    SCOPED_TRACE("a link that cannot be followed is no marker");
    testing::TempFolder dir;
    fs::create_symlink(dir / "nowhere", dir / "portable.txt");
    const PortableState state = detect_portable_mode_in(dir.path());
    EXPECT_FALSE(state.portable_folder);
    EXPECT_FALSE(state.refusal);
  }
  {
    SCOPED_TRACE("a link to a regular file is one");
    testing::TempFolder dir;
    std::ofstream(dir / "elsewhere.txt") << "";
    fs::create_symlink(dir / "elsewhere.txt", dir / "PdfDrell.portable");
    EXPECT_TRUE(detect_portable_mode_in(dir.path()).portable_folder);
  }
  {
    SCOPED_TRACE("both markers: portable.txt is the one reported");
    testing::TempFolder dir;
    std::ofstream(dir / "portable.txt") << "";
    std::ofstream(dir / "PdfDrell.portable") << "";
    std::ofstream(dir / "PdfDrellData") << "in the way";
    const PortableState state = detect_portable_mode_in(dir.path());
    ASSERT_TRUE(state.refusal);
    EXPECT_EQ(state.refusal->marker, dir / "portable.txt");
  }
}

TEST(Folders, XdgAndLocalFolders) {
  testing::TempFolder dir;
  ScopedEnv env;
  env.set("HOME", dir.path().string());
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("LOCALAPPDATA", std::nullopt);
  env.set("XDG_RUNTIME_DIR", std::nullopt);
  env.set("XDG_STATE_HOME", std::nullopt);
  EXPECT_EQ(storage_folder("QuibRado"), dir / ".local/share/QuibRado/data");
  EXPECT_EQ(local_folder(), dir / ".local/state/QuibRado");

  env.set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(roaming_folder(), dir / ".local/share");
  env.set("XDG_DATA_HOME", (dir / "data").string());
  EXPECT_EQ(storage_folder("PrintDrell"), dir / "data/PrintDrell/data");
  env.set("XDG_RUNTIME_DIR", (dir / "run").string());
  EXPECT_EQ(local_folder(), dir / "run/QuibRado");
  env.set("LOCALAPPDATA", (dir / "local").string());
  EXPECT_EQ(local_folder(), dir / "local/QuibRado");

  env.set("HOME", std::nullopt);
  env.set("XDG_DATA_HOME", std::nullopt);
  EXPECT_FALSE(roaming_folder());
}

TEST(Folders, LegacyFoldersMoveOnceAndNeverOverExistingOnes) {
  auto& log = testing::CaptureLog::instance();
  testing::TempFolder dir;
  ScopedEnv env;
  env.set("XDG_DATA_HOME", (dir / "roaming").string());
  env.set("LOCALAPPDATA", (dir / "local").string());
  const auto moves = legacy_folder_moves();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].from, dir / "roaming/PrintDrell/data");
  EXPECT_EQ(moves[0].to, dir / "roaming/QuibRado/data");
  EXPECT_EQ(moves[1].from, dir / "local/PrintDrell");
  EXPECT_EQ(moves[1].to, dir / "local/PdfDrell");

  fs::create_directories(moves[0].from);
  std::ofstream(moves[0].from / "storage.json") << "{}";
  fs::create_directories(moves[1].from);
  fs::create_directories(moves[1].to);  // both present: nothing moves
  log.reset();
  move_legacy_folders(moves);
  EXPECT_TRUE(fs::exists(moves[0].to / "storage.json"));
  EXPECT_FALSE(fs::exists(moves[0].from));
  EXPECT_TRUE(fs::exists(moves[1].from));
  EXPECT_EQ(log.records().size(), 1u);
  EXPECT_TRUE(log.contains("moved " + moves[0].from.string() + " to " + moves[0].to.string()));

  log.reset();
  move_legacy_folders(moves);  // idempotent
  EXPECT_TRUE(log.records().empty());

  env.set("LOCALAPPDATA", std::nullopt);
  EXPECT_EQ(legacy_folder_moves().size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::startup
