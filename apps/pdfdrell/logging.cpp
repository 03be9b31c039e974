#include "apps/pdfdrell/logging.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "apps/pdfdrell/text.h"
#include "apps/pdfdrell/version.h"
#include "engine/platform/warnings.h"

namespace pdfdrell::startup {
namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kSpace);
  return s.substr(first, last - first + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool directive_matches(std::string_view name, std::string_view target) {
  if (!name.empty() && name.back() == '*') {
    return target.starts_with(name.substr(0, name.size() - 1));
  }
  if (target == name) return true;
  return target.size() >= name.size() + 2 && target.starts_with(name) &&
         target.substr(name.size(), 2) == "::";
}

void write_all(int fd, std::string_view text, bool* failed) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (failed != nullptr) *failed = true;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string errno_text(int code) {
  char buffer[256];
  // GNU strerror_r returns the text, which may not be in the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::optional<log::Level> parse_level(std::string_view text) {
  struct Name {
    std::string_view text;
    log::Level level;
  };
  static constexpr Name kNames[] = {
      {"off", log::Level::Off},   {"error", log::Level::Error}, {"warn", log::Level::Warn},
      {"info", log::Level::Info}, {"debug", log::Level::Debug}, {"trace", log::Level::Trace},
  };
  for (const Name& n : kNames) {
    if (equals_ignoring_case(text, n.text)) return n.level;
  }
  return std::nullopt;
}

std::string_view level_name(log::Level level) {
  switch (level) {
    case log::Level::Error: return "ERROR";
    case log::Level::Warn: return "WARN";
    case log::Level::Info: return "INFO";
    case log::Level::Debug: return "DEBUG";
    case log::Level::Trace: return "TRACE";
    case log::Level::Off: break;
  }
  return "OFF";
}

LogFilter LogFilter::parse(std::optional<std::string_view> text) {
  std::string_view spec = text ? trim(*text) : std::string_view{};
  if (spec.empty()) spec = kDefaultLogFilter;
  LogFilter filter;
  while (true) {
    const auto comma = spec.find(',');
    const std::string_view piece = trim(spec.substr(0, comma));
    if (!piece.empty()) {
      const auto equals = piece.find('=');
      if (equals != std::string_view::npos) {
        const std::string_view name = trim(piece.substr(0, equals));
        const auto level = parse_level(trim(piece.substr(equals + 1)));
        if (!name.empty() && level) filter.directives.push_back({std::string(name), *level});
      } else if (const auto level = parse_level(piece)) {
        filter.default_level = *level;
      } else {
        filter.directives.push_back({std::string(piece), log::Level::Trace});
      }
    }
    if (comma == std::string_view::npos) break;
    spec.remove_prefix(comma + 1);
  }
  return filter;
}

bool LogFilter::enabled(log::Level level, std::string_view target) const {
  const LogDirective* chosen = nullptr;
  for (const LogDirective& d : directives) {
    if (!directive_matches(d.name, target)) continue;
    // The longest name wins; among equals the later one.
    if (chosen == nullptr || d.name.size() >= chosen->name.size()) chosen = &d;
  }
  const log::Level limit = chosen != nullptr ? chosen->level : default_level;
  return level != log::Level::Off && level <= limit;
}

log::Level LogFilter::max_level() const {
  log::Level max = default_level;
  for (const LogDirective& d : directives) max = std::max(max, d.level);
  return max;
}

std::string format_timestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto since = duration_cast<milliseconds>(time.time_since_epoch());
  if (time.time_since_epoch().count() < 0) since = milliseconds(0);
  const auto days_since = floor<days>(since);
  const year_month_day date{sys_days{days_since}};
  const auto in_day = since - days_since;
  const hh_mm_ss<milliseconds> clock{in_day};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<int>(clock.subseconds().count()));
  return buffer;
}

std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level,
                            std::string_view thread, std::string_view target,
                            std::string_view message) {
  if (message.ends_with('\n')) message.remove_suffix(1);
  std::string name(level_name(level));
  name.resize(std::max<std::size_t>(name.size(), 5), ' ');
  std::string line = format_timestamp(time);
  line.reserve(line.size() + name.size() + thread.size() + target.size() + message.size() + 8);
  line += ' ';
  line += name;
  line += " [";
  line += thread;
  line += "] ";
  line += target;
  line += ": ";
  line += message;
  line += '\n';
  return line;
}

std::filesystem::path log_file_path(const std::filesystem::path& logs_folder, int n) {
  if (n == 0) return logs_folder / "quibsign.log";
  return logs_folder / ("pdfdrell." + std::to_string(n) + ".log");
}

LogFileWriter::~LogFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFileWriter::keep_early(std::string line) {
  if (early_lines_.size() < kMaxEarlyLines) {
    early_lines_.push_back(std::move(line));
  } else if (dropped_lines_ != std::numeric_limits<std::uint64_t>::max()) {
    ++dropped_lines_;
  }
}

void LogFileWriter::attach(int fd) {
  fd_ = fd;
  std::vector<std::string> early = std::move(early_lines_);
  early_lines_.clear();
  for (const std::string& line : early) write_line(line);
  if (dropped_lines_ != 0) {
    write_line(std::to_string(dropped_lines_) +
               " earlier log lines were dropped before the log file was opened\n");
    dropped_lines_ = 0;
  }
}

void LogFileWriter::write_line(std::string_view line) {
  if (fd_ < 0 || stopped_) return;
  std::uint64_t total = bytes_written_;
  const std::uint64_t length = line.size();
  total = length > std::numeric_limits<std::uint64_t>::max() - total
              ? std::numeric_limits<std::uint64_t>::max()
              : total + length;
  bool failed = false;
  if (total > byte_budget_) {
    stopped_ = true;
    write_all(fd_,
              "log file reached " + std::to_string(byte_budget_) +
                  " bytes; later records go to standard error only\n",
              &failed);
  } else {
    bytes_written_ = total;
    write_all(fd_, line, &failed);
  }
  if (failed) {
    ::close(fd_);
    fd_ = -1;
    stopped_ = true;
  }
}

AppLogger::AppLogger(LogFilter filter, Echo echo, Clock clock, std::uint64_t byte_budget)
    : filter_(std::move(filter)),
      echo_(std::move(echo)),
      clock_(std::move(clock)),
      file_(byte_budget) {}

bool AppLogger::enabled(log::Level level, std::string_view target) const {
  return filter_.enabled(level, target);
}

void AppLogger::log(log::Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
  std::string line = format_log_line(now, level, log::thread_name(), target, message);
  if (echo_) {
    echo_(line);
  } else {
    write_all(STDERR_FILENO, line, nullptr);
  }
  std::lock_guard lock(mutex_);
  if (file_.has_file() || file_.stopped()) {
    file_.write_line(line);
  } else {
    file_.keep_early(std::move(line));
  }
}

Expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (partial == partial.root_path() || partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int code = errno;
    struct stat st {};
    if (code == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return make_unexpected(errno_text(code == EEXIST ? ENOTDIR : code));
  }
  return {};
}

Expected<std::filesystem::path, std::string> AppLogger::open_file(
    const std::filesystem::path& logs_folder) {
  if (auto made = create_private_folders(logs_folder); !made) return make_unexpected(made.error());
  for (int n = 2; n >= 1; --n) {
    const auto from = log_file_path(logs_folder, n - 1);
    const auto to = log_file_path(logs_folder, n);
    if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) {
      return make_unexpected(errno_text(errno));
    }
  }
  const auto path = log_file_path(logs_folder, 0);
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return make_unexpected(errno_text(errno));
  std::lock_guard lock(mutex_);
  file_.attach(fd);
  return path;
}

namespace {

AppLogger* g_app_logger = nullptr;

void platform_warning(std::string_view target, std::string_view message) {
  log::warn(target, message);
}

}  // namespace

void init_logging() {
  // A value that is not UTF-8 reads as unset.
  const std::optional<std::string> text = environment_text(std::string(kLogFilterVariable).c_str());
  // Never freed: records may arrive from any thread until the process ends.
  auto* logger = new AppLogger(LogFilter::parse(text));
  if (!log::set_logger(logger)) {
    delete logger;
    return;
  }
  g_app_logger = logger;
  log::set_max_level(logger->filter().max_level());
  platform::set_warning_sink(&platform_warning);
}

AppLogger* installed_app_logger() {
  return g_app_logger != nullptr && log::logger() == g_app_logger ? g_app_logger : nullptr;
}

void open_log_file(const std::filesystem::path& data_folder) {
  AppLogger* logger = installed_app_logger();
  if (logger == nullptr) return;
  const auto logs = data_folder / "logs";
  auto opened = logger->open_file(logs);
  if (opened) {
    log::info("QuibRado", "Quib Rado " + std::string(engine_version()) + ", log file " +
                              opened->string());
  } else {
    log::warn("QuibRado", "no log file: " + logs.string() + ": " + opened.error());
  }
}

}  // namespace pdfdrell::startup
