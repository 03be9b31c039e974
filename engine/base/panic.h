// Internal faults ("panics"). A broken invariant calls panic(), which runs the
// process's panic hook (start-up installs one that writes the report to the
// log) and then throws InternalError, to be caught at the boundary of a
// frame, a worker job or a tool call. Faults raised by the standard library
// (std::out_of_range and the like) never pass through panic(); the boundary
// that catches them hands them to report_caught_exception so that they are
// reported the same way.
#pragma once

#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pdfdrell {

struct PanicInfo {
  std::string_view file;  // empty when the origin is unknown
  unsigned line = 0;
  std::string_view message;
};

using PanicHook = void (*)(const PanicInfo& info);

// Installs the hook (nullptr removes it) and returns the previous one.
PanicHook set_panic_hook(PanicHook hook);
void run_panic_hook(const PanicInfo& info);

class InternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// The payload text of a caught fault, "unknown error" when it has none.
std::string panic_message(const std::exception_ptr& fault);
// Reports a fault that was thrown without panic(); an InternalError was
// reported when it was raised and is not reported again.
void report_caught_exception(const std::exception_ptr& fault);

}  // namespace pdfdrell
