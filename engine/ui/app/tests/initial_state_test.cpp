#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

TEST(InitialState, ServicesAndDefaults) {
  const fs::path data = fs::temp_directory_path() / ("initial-test-" + std::to_string(::getpid()));
  fs::create_directories(data / "Quib Rado");
  std::ofstream(data / "Quib Rado" / "private-documents.json")
      << R"([{"server": "s", "id": "d", "key": "k"}, {"id": "no key"}])";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("QUIBSIGN_SERVER", "https://127.0.0.1:9", 1);
  ::setenv("PDFDRELL_PRETEND_VERSION", "\xFF", 1);  // not Unicode: ignored
  ::unsetenv("USER");
  ::setenv("USERNAME", "ann", 1);
  auto app = AppState::start_services();
  EXPECT_EQ(app->language_preference(), "auto");
  EXPECT_EQ(app->version_text(), "0.21.1");
  EXPECT_EQ(app->default_author(), "ann");
  EXPECT_EQ(app->signing_server_override(), "https://127.0.0.1:9");
  ASSERT_EQ(app->private_documents().size(), 1u);
  EXPECT_EQ(app->private_documents()[0].id, "d");
  EXPECT_FALSE(app->notice());
  EXPECT_EQ(app->consecutive_panicked_frames(), 0u);

  ::setenv("PDFDRELL_PRETEND_VERSION", "9.9.9", 1);
  std::ofstream(data / "Quib Rado" / "private-documents.json") << "{ broken";
  auto second = AppState::start_services();
  EXPECT_EQ(second->version_text(), "9.9.9");
  EXPECT_TRUE(second->private_documents().empty());
  fs::remove_all(data);
}

}  // namespace
}  // namespace pdfdrell::ui::app
