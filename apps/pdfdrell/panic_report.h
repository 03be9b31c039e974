// The process-wide panic reporter: one report per internal fault, to the log
// when the log takes error records of "QuibRado", else to standard error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/panic.h"

namespace pdfdrell::startup {

// Set to anything but "0" or empty, panic reports carry a stack trace.
inline constexpr std::string_view kBacktraceVariable = "PDFDRELL_BACKTRACE";

// "internal error: {description}", then a line feed and the trace when given.
std::string panic_report_text(const PanicInfo& info, const std::optional<std::string>& trace);

// Where a report goes; the standard-error sink gets "pdfdrell: {report}\n".
using StderrSink = std::function<void(std::string_view text)>;
void report_panic_to(const PanicInfo& info, const std::optional<std::string>& trace,
                     const StderrSink& stderr_sink);

// The hook itself.
void report_panic(const PanicInfo& info);
// Installs report_panic as the panic hook, and a terminate handler that
// reports an exception nobody caught before the process aborts.
void install_panic_reporter();

}  // namespace pdfdrell::startup
