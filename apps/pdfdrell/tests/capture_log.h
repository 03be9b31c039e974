// One logger for the whole test binary (the façade takes a single logger per
// process): it keeps every record that passes its filter, which a test may
// change, and forgets them when asked.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "apps/pdfdrell/logging.h"
#include "engine/base/log.h"

namespace pdfdrell::startup::testing {

struct Record {
  log::Level level;
  std::string target;
  std::string message;
};

class CaptureLog final : public log::Logger {
 public:
  static CaptureLog& instance() {
    static CaptureLog* logger = [] {
      auto* l = new CaptureLog;
      log::set_logger(l);
      log::set_max_level(log::Level::Trace);
      return l;
    }();
    return *logger;
  }

  bool enabled(log::Level level, std::string_view target) const override {
    std::lock_guard lock(mutex_);
    return filter_.enabled(level, target);
  }
  void log(log::Level level, std::string_view target, std::string_view message) override {
    if (!enabled(level, target)) return;
    std::lock_guard lock(mutex_);
    records_.push_back({level, std::string(target), std::string(message)});
  }

  void reset(std::string_view filter = "trace") {
    std::lock_guard lock(mutex_);
    filter_ = LogFilter::parse(filter);
    records_.clear();
    log::set_max_level(filter_.max_level());
  }
  std::vector<Record> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }
  bool contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(),
                       [&](const Record& r) { return r.message.find(text) != std::string::npos; });
  }
  std::size_t count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) {
      return r.message.find(text) != std::string::npos;
    }));
  }

 private:
  CaptureLog() : filter_(LogFilter::parse("trace")) {}
  mutable std::mutex mutex_;
  LogFilter filter_;
  std::vector<Record> records_;
};

}  // namespace pdfdrell::startup::testing
