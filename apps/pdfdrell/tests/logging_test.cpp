#include "apps/pdfdrell/logging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;
using log::Level;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LogFilter, ParsesDirectivesAndSkipsBadPieces) {
  struct Case {
    std::optional<std::string_view> text;
    Level default_level;
    std::vector<LogDirective> directives;
  };
  const Case cases[] = {
      {std::nullopt, Level::Warn, {{"pdfdrell*", Level::Info}}},
      {"  \t", Level::Warn, {{"pdfdrell*", Level::Info}}},
      {"debug", Level::Debug, {}},
      {"QuibRado", Level::Error, {{"QuibRado", Level::Trace}}},
      {"info, pdfdrell* = WARN ,pdfdrell_render=debug",
       Level::Info,
       {{"pdfdrell*", Level::Warn}, {"pdfdrell_render", Level::Debug}}},
      {"=info,x=loud,,", Level::Error, {}},
      {"warn,off", Level::Off, {}},
      {"a=b=c", Level::Error, {}},  // the level "b=c" is no level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(unset)"));
    const LogFilter filter = LogFilter::parse(c.text);
    EXPECT_EQ(filter.default_level, c.default_level);
    EXPECT_EQ(filter.directives, c.directives);
  }
}

TEST(LogFilter, TheLongestMatchingNameDecides) {
  struct Case {
    const char* filter;
    const char* target;
    Level level;
    bool enabled;
  };
  const Case cases[] = {
      // The default filter.
      {"", "pdfdrell_render::raster::pool", Level::Info, true},
      {"", "pdfdrell_ui::platform::portable", Level::Info, true},
      {"", "pdfdrell_ui::platform::portable", Level::Debug, false},
      {"", "QuibRado::startup", Level::Info, false},
      {"", "QuibRado::startup", Level::Warn, true},
      // Longest name wins.
      {"info,pdfdrell*=warn,pdfdrell_render=debug", "pdfdrell_render::raster::pool", Level::Debug, true},
      {"info,pdfdrell*=warn,pdfdrell_render=debug", "pdfdrell_ui", Level::Info, false},
      {"info,pdfdrell*=warn,pdfdrell_render=debug", "QuibRado", Level::Info, true},
      // A plain name matches itself and its "::" children only.
      {"QuibRado", "QuibRado", Level::Trace, true},
      {"QuibRado", "QuibRado::startup", Level::Trace, true},
      {"QuibRado", "QuibSignal", Level::Error, true},  // the default error level
      {"QuibRado", "QuibSignal", Level::Warn, false},
      {"QuibRado", "QuibRado:x", Level::Warn, false},
      // Equally long names: the later one wins.
      {"ab=error,ab=trace", "ab", Level::Trace, true},
      {"ab=trace,ab=error", "ab", Level::Trace, false},
      {"*=debug", "anything", Level::Debug, true},
      {"off", "QuibRado", Level::Error, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.target);
    EXPECT_EQ(LogFilter::parse(c.filter).enabled(c.level, c.target), c.enabled);
  }
  EXPECT_EQ(LogFilter::parse("").max_level(), Level::Info);
  EXPECT_EQ(LogFilter::parse("error,a=trace").max_level(), Level::Trace);
  EXPECT_EQ(LogFilter::parse("off").max_level(), Level::Off);
}

TEST(LogLine, TimestampAndLayout) {
  using namespace std::chrono;
  struct Case {
    system_clock::time_point time;
    const char* text;
  };
  const Case cases[] = {
      {sys_days{2026y / 3 / 5} + 7h + 4min + 9s + 45ms + 999us, "2026-03-05T07:04:09.045Z"},
      {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00.000Z"},
      {sys_days{1969y / 12 / 31} + 23h, "1970-01-01T00:00:00.000Z"},
      {sys_days{2024y / 2 / 29} + 23h + 59min + 59s + 999ms, "2024-02-29T23:59:59.999Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_timestamp(c.time), c.text);

  const auto t = sys_days{2026y / 3 / 5} + 7h + 4min + 9s + 45ms;
  EXPECT_EQ(format_log_line(t, Level::Info, "main", "QuibRado::startup", "moved a to b"),
            "2026-03-05T07:04:09.045Z INFO  [main] QuibRado::startup: moved a to b\n");
  EXPECT_EQ(format_log_line(t, Level::Error, "?", "x", "two\n\n"),
            "2026-03-05T07:04:09.045Z ERROR [?] x: two\n\n");
}

class LogFileTest : public ::testing::Test {
 protected:
  AppLogger make_logger(std::uint64_t budget = LogFileWriter::kDefaultByteBudget) {
    return AppLogger(LogFilter::parse("trace"), [this](std::string_view line) { echoed_ += line; },
                     {}, budget);
  }
  testing::TempFolder dir_;
  std::string echoed_;
};

TEST_F(LogFileTest, LinesBeforeTheFileOpensAreKeptUpTo512AndTheRestCounted) {
  AppLogger logger = make_logger();
  for (int i = 0; i < 600; ++i) logger.log(Level::Info, "QuibRado", "line " + std::to_string(i));
  EXPECT_EQ(line_count(echoed_), 600u) << "standard error gets every line";
  auto path = logger.open_file(dir_ / "logs");
  ASSERT_TRUE(path) << path.error();
  logger.log(Level::Warn, "QuibRado", "after");
  const std::string text = read_text(*path);
  EXPECT_EQ(line_count(text), 514u);
  EXPECT_NE(text.find("line 511\n"), std::string::npos);
  EXPECT_EQ(text.find("line 512\n"), std::string::npos);
  EXPECT_NE(text.find("\n88 earlier log lines were dropped before the log file was opened\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("] QuibRado: after\n"));
}

TEST_F(LogFileTest, ThreeRunsRotateIntoTwoOlderFiles) {
  const fs::path logs = dir_ / "logs";
  for (int run = 1; run <= 4; ++run) {
    AppLogger logger = make_logger();
    ASSERT_TRUE(logger.open_file(logs));
    logger.log(Level::Info, "QuibRado", "run " + std::to_string(run));
  }
  EXPECT_NE(read_text(log_file_path(logs, 0)).find("run 4"), std::string::npos);
  EXPECT_NE(read_text(log_file_path(logs, 1)).find("run 3"), std::string::npos);
  EXPECT_NE(read_text(log_file_path(logs, 2)).find("run 2"), std::string::npos);
  EXPECT_EQ(log_file_path(logs, 0).filename(), "quibsign.log");
  EXPECT_EQ(log_file_path(logs, 2).filename(), "pdfdrell.2.log");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(logs)) ++files;
  EXPECT_EQ(files, 3u);
  struct stat st {};
  ASSERT_EQ(::stat(logs.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LogFileTest, TheBudgetEndsTheFileWithANotice) {
  // Each line is 60 bytes; a budget of 180 takes exactly three.
  AppLogger logger = make_logger(180);
  auto path = logger.open_file(dir_ / "logs");
  ASSERT_TRUE(path);
  const std::string message(60 - std::string("2026-03-05T07:04:09.045Z INFO  [main] t: \n").size(), 'x');
  for (int i = 0; i < 5; ++i) logger.log(Level::Info, "t", message);
  const std::string text = read_text(*path);
  EXPECT_EQ(line_count(text), 4u);
  EXPECT_TRUE(text.ends_with("log file reached 180 bytes; later records go to standard error only\n"));
  EXPECT_EQ(line_count(echoed_), 5u);
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeIsAnError) {
  std::ofstream(dir_ / "logs") << "a file where the folder should be";
  AppLogger logger = make_logger();
  logger.log(Level::Info, "QuibRado", "kept");
  auto path = logger.open_file(dir_ / "logs");
  ASSERT_FALSE(path);
  EXPECT_FALSE(path.error().empty());
  // Lines still go to standard error and are kept in memory.
  logger.log(Level::Info, "QuibRado", "still");
  EXPECT_EQ(line_count(echoed_), 2u);
}

TEST_F(LogFileTest, FilteredRecordsReachNeitherSide) {
  AppLogger logger(LogFilter::parse(std::nullopt), [this](std::string_view l) { echoed_ += l; });
  logger.log(Level::Info, "QuibRado::startup", "hidden");
  logger.log(Level::Info, "pdfdrell_ui::app", "shown");
  EXPECT_EQ(echoed_.find("hidden"), std::string::npos);
  EXPECT_NE(echoed_.find("shown"), std::string::npos);
}

}  // namespace
}  // namespace pdfdrell::startup
