// Printer queries where there is no Windows printing: the driver settings,
// dialogs and device contexts of the printing path do not exist here, so
// those operations answer Unsupported. The default printer's name comes
// from CUPS when it is installed.
#include <unistd.h>

#include "engine/platform/detail/posix_process.h"
#include "engine/platform/detail/printer_rules.h"

namespace pdfdrell::platform {
namespace {

// The system's own copy at its fixed place, never looked up through PATH or
// any other variable of the environment.
constexpr const char* kLpstat = "/usr/bin/lpstat";
constexpr std::size_t kLpstatOutputLimit = 64 * 1024;

PrinterError unsupported() {
  return PrinterError{PrinterErrorKind::Unsupported, std::string(kPrintingNeedsWindowsText)};
}

}  // namespace

namespace detail {

std::optional<std::string> query_lpstat_default(const std::filesystem::path& lpstat) {
  // English output, whatever the user's language.
  auto run = run_program(lpstat, {"-d"}, {"LC_ALL=C", "LANG=C"}, kLpstatOutputLimit);
  if (!run || run->exit_code != 0) return std::nullopt;
  return parse_lpstat_default(run->output);
}

}  // namespace detail

PrinterDc& PrinterDc::operator=(PrinterDc&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

// No device context is ever made here.
PrinterDc::~PrinterDc() = default;

std::optional<std::string> default_printer_name() {
  if (::access(kLpstat, X_OK) != 0) return std::nullopt;
  return detail::query_lpstat_default(kLpstat);
}

Expected<std::optional<ByteVector>, PrinterError> open_printer_settings(
    std::string_view, std::optional<ByteSpan>, std::optional<ParentWindow>, bool) {
  return make_unexpected(unsupported());
}

Expected<PrinterDc, PrinterError> create_printer_dc(std::string_view, std::optional<ByteSpan>) {
  return make_unexpected(unsupported());
}

Expected<PrinterPageMetrics, PrinterError> read_page_metrics(const PrinterDc&) {
  return make_unexpected(unsupported());
}

}  // namespace pdfdrell::platform
