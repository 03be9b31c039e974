#include "apps/pdfdrell/panic_report.h"

#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace {

std::optional<std::string> capture_trace() {
  const char* wanted = std::getenv(std::string(kBacktraceVariable).c_str());
  if (wanted == nullptr || wanted[0] == '\0' || std::string_view(wanted) == "0") {
    return std::nullopt;
  }
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  std::string trace;
  char** symbols = ::backtrace_symbols(frames, count);
  for (int i = 0; i < count; ++i) {
    if (i != 0) trace += '\n';
    trace += "  " + std::to_string(i) + ": ";
    if (symbols != nullptr) {
      trace += symbols[i];
    } else {
      trace += "?";
    }
  }
  std::free(symbols);
  return trace;
}

void write_stderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void terminate_with_report() {
  if (std::exception_ptr fault = std::current_exception()) {
    report_caught_exception(fault);
    // A fault raised by panic() was reported when it was raised.
  } else {
    report_panic(PanicInfo{{}, 0, "the program ended without an exception to report"});
  }
  std::abort();
}

}  // namespace

std::string panic_report_text(const PanicInfo& info, const std::optional<std::string>& trace) {
  std::string text = "internal error: ";
  if (!info.file.empty()) {
    text += info.file;
    text += ':';
    text += std::to_string(info.line);
    text += ": ";
  }
  text += info.message;
  if (trace) {
    text += '\n';
    text += *trace;
  }
  return text;
}

void report_panic_to(const PanicInfo& info, const std::optional<std::string>& trace,
                     const StderrSink& stderr_sink) {
  const std::string report = panic_report_text(info, trace);
  if (log::max_level() != log::Level::Off && log::enabled(log::Level::Error, "QuibRado")) {
    log::error("QuibRado", report);
    return;
  }
  stderr_sink("pdfdrell: " + report + "\n");
}

void report_panic(const PanicInfo& info) { report_panic_to(info, capture_trace(), write_stderr); }

void install_panic_reporter() {
  set_panic_hook(&report_panic);
  std::set_terminate(&terminate_with_report);
}

}  // namespace pdfdrell::startup
