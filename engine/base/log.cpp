#include "engine/base/log.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace pdfdrell::log {
namespace {

// Written once by start-up, read by every thread.
std::atomic<Logger*> g_logger{nullptr};
std::atomic<Level> g_max_level{Level::Off};

std::string& thread_local_name() {
  thread_local std::string name;
  return name;
}

}  // namespace

bool set_logger(Logger* logger) {
  Logger* expected = nullptr;
  return g_logger.compare_exchange_strong(expected, logger);
}

Logger* logger() { return g_logger.load(std::memory_order_acquire); }

void set_max_level(Level level) { g_max_level.store(level, std::memory_order_relaxed); }
Level max_level() { return g_max_level.load(std::memory_order_relaxed); }

bool enabled(Level level, std::string_view target) {
  if (level == Level::Off || level > max_level()) return false;
  Logger* l = logger();
  return l != nullptr && l->enabled(level, target);
}

void set_thread_name(std::string_view name) {
  thread_local_name() = std::string(name);
  std::string system_name(name.substr(0, 15));
  pthread_setname_np(pthread_self(), system_name.c_str());
}

std::string_view thread_name() {
  const std::string& name = thread_local_name();
  if (!name.empty()) return name;
  if (static_cast<pid_t>(syscall(SYS_gettid)) == getpid()) return "main";
  return "?";
}

void write(Level level, std::string_view target, std::string_view message) {
  if (level == Level::Off || level > max_level()) return;
  if (Logger* l = logger()) l->log(level, target, message);
}

}  // namespace pdfdrell::log
