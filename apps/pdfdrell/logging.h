// The program's logger: the filter read from the environment, the text of one
// log line, the copy of every line on standard error, and the per-user log
// file with its rotation, byte budget and the lines kept until it opens.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {

inline constexpr std::string_view kLogFilterVariable = "PDFDRELL_LOG";
inline constexpr std::string_view kDefaultLogFilter = "warn,pdfdrell*=info";

struct LogDirective {
  std::string name;  // a trailing "*" matches by prefix
  log::Level level = log::Level::Trace;
  friend bool operator==(const LogDirective&, const LogDirective&) = default;
};

struct LogFilter {
  log::Level default_level = log::Level::Error;
  std::vector<LogDirective> directives;

  // No text, or a blank one, reads as kDefaultLogFilter. Bad pieces are skipped.
  static LogFilter parse(std::optional<std::string_view> text);
  bool enabled(log::Level level, std::string_view target) const;
  // The highest level among the default and the directives.
  log::Level max_level() const;
};

std::optional<log::Level> parse_level(std::string_view text);
std::string_view level_name(log::Level level);

// "2026-03-05T07:04:09.045Z"; times before 1970 read as the epoch.
std::string format_timestamp(std::chrono::system_clock::time_point time);
std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level,
                            std::string_view thread, std::string_view target,
                            std::string_view message);

// "quibsign.log" for n = 0, "pdfdrell.{n}.log" otherwise.
std::filesystem::path log_file_path(const std::filesystem::path& logs_folder, int n);

// The file half of the logger; callers hold the logger's mutex.
class LogFileWriter {
 public:
  static constexpr std::size_t kMaxEarlyLines = 512;
  static constexpr std::uint64_t kDefaultByteBudget = 16 * 1024 * 1024;

  explicit LogFileWriter(std::uint64_t byte_budget = kDefaultByteBudget)
      : byte_budget_(byte_budget) {}
  ~LogFileWriter();
  LogFileWriter(const LogFileWriter&) = delete;
  LogFileWriter& operator=(const LogFileWriter&) = delete;

  bool has_file() const { return fd_ >= 0; }
  bool stopped() const { return stopped_; }
  // Keeps the line until the file opens, or counts it once 512 are kept.
  void keep_early(std::string line);
  // Takes ownership of the descriptor and writes out what was kept.
  void attach(int fd);
  void write_line(std::string_view line);

 private:
  int fd_ = -1;
  std::vector<std::string> early_lines_;
  std::uint64_t dropped_lines_ = 0;
  std::uint64_t bytes_written_ = 0;
  std::uint64_t byte_budget_;
  bool stopped_ = false;
};

class AppLogger final : public log::Logger {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  using Echo = std::function<void(std::string_view line)>;

  // Without an echo, lines go to standard error.
  explicit AppLogger(LogFilter filter, Echo echo = {}, Clock clock = {},
                     std::uint64_t byte_budget = LogFileWriter::kDefaultByteBudget);

  bool enabled(log::Level level, std::string_view target) const override;
  void log(log::Level level, std::string_view target, std::string_view message) override;
  void flush() override {}

  const LogFilter& filter() const { return filter_; }

  // Creates the folder, rotates, opens file 0 and writes out the early lines;
  // the error is the warning's text after "no log file: ".
  Expected<std::filesystem::path, std::string> open_file(const std::filesystem::path& logs_folder);

 private:
  LogFilter filter_;
  Echo echo_;
  Clock clock_;
  std::mutex mutex_;  // guards file_
  LogFileWriter file_;
};

// Reads the filter variable and installs the process's logger once. Also
// routes the platform component's warnings into it.
void init_logging();
// The logger installed by init_logging, when it is the façade's logger.
AppLogger* installed_app_logger();
// Opens the log file in the "logs" folder of the data folder and logs the
// first line naming it, or the "no log file: " warning.
void open_log_file(const std::filesystem::path& data_folder);

// Creates the folder and its missing parents; new folders are the user's alone.
Expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

}  // namespace pdfdrell::startup
