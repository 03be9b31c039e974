// The logging façade every component reports through: a record is a level, a
// target (the module path of its origin, "pdfdrell_render::raster::pool") and
// a message. The program installs one logger at start-up; until then, and in
// tests that install none, records are dropped.
#pragma once

#include <cstdint>
#include <string_view>

namespace pdfdrell::log {

// Ordered from the most to the least severe; a filter passes a record when
// the record's number is not greater than the filter's.
enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(Level level, std::string_view target, std::string_view message) = 0;
  virtual void flush() {}
};

// Installs the process's logger once; a later call leaves the first one in
// place and returns false. The logger must live until the process ends.
bool set_logger(Logger* logger);
Logger* logger();

// Records above this level are never formatted; Off until a logger sets it.
void set_max_level(Level level);
Level max_level();

// The level comparison alone, then the logger's own filter.
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

// The name that log lines show for the calling thread: the name given here
// (also passed to the system, cut to its 15-byte limit), "main" on the
// process's first thread, "?" on any other unnamed thread.
void set_thread_name(std::string_view name);
std::string_view thread_name();

inline void error(std::string_view target, std::string_view message) {
  write(Level::Error, target, message);
}
inline void warn(std::string_view target, std::string_view message) {
  write(Level::Warn, target, message);
}
inline void info(std::string_view target, std::string_view message) {
  write(Level::Info, target, message);
}
inline void debug(std::string_view target, std::string_view message) {
  write(Level::Debug, target, message);
}
inline void trace(std::string_view target, std::string_view message) {
  write(Level::Trace, target, message);
}

}  // namespace pdfdrell::log
