#include "engine/platform/warnings.h"

#include <atomic>
#include <cstdio>

namespace pdfdrell::platform {
namespace {

// Set once by start-up, read from any thread.
std::atomic<WarningSink> g_sink{nullptr};

}  // namespace

WarningSink set_warning_sink(WarningSink sink) { return g_sink.exchange(sink); }

void log_warning(std::string_view target, std::string_view message) {
  if (const WarningSink sink = g_sink.load()) {
    sink(target, message);
    return;
  }
  std::fprintf(stderr, "WARN  %.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace pdfdrell::platform
