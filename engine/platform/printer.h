// What printing needs of a printer driver: the default printer's name, the
// printer's settings record (a DEVMODE, kept as an opaque byte block), the
// driver's settings dialog, and the paper and printable area at the
// printer's resolution. Every block a driver hands back is checked before
// anything else reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::platform {

enum class PrinterErrorKind {
  Unsupported,  // no Windows printing on this system
  Settings,     // a settings block or a name
  Printer,      // the printer or its driver
};

struct PrinterError {
  PrinterErrorKind kind;
  std::string text;
  std::string_view message() const { return text; }
};

inline constexpr std::string_view kPrintingNeedsWindowsText =
    "printing to a printer needs Windows here";
inline constexpr std::string_view kSettingsTooShortText = "printer settings are too short";
inline constexpr std::string_view kSettingsDamagedText =
    "printer settings are damaged; choose Print Settings again";
inline constexpr std::string_view kNameHasNulText = "a name contains a NUL character";
inline constexpr std::string_view kNoResolutionText = "the printer reported no resolution";
// For callers that asked for the default settings and got none.
inline constexpr std::string_view kDriverGaveNoSettingsText = "the printer driver gave no settings";
inline constexpr std::size_t kMaxPrinterSettingsBytes = 1024 * 1024;

// In points (1/72 inch) except the resolution, in dots per inch.
struct PrinterPageMetrics {
  double left_offset = 0, top_offset = 0;
  double printable_width = 0, printable_height = 0;
  double paper_width = 0, paper_height = 0;
  std::int32_t dpi_x = 0, dpi_y = 0;
  friend bool operator==(const PrinterPageMetrics&, const PrinterPageMetrics&) = default;
};

// The parent of the driver's dialog (an HWND on Windows).
using ParentWindow = void*;

// A printer device context; deleted when this goes away.
class PrinterDc {
 public:
  PrinterDc() = default;
  explicit PrinterDc(void* handle) : handle_(handle) {}
  PrinterDc(PrinterDc&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  PrinterDc& operator=(PrinterDc&& other) noexcept;
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;
  ~PrinterDc();
  void* handle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

// None when there is no default printer or it cannot be asked.
std::optional<std::string> default_printer_name();

// The driver's validated settings for the printer, starting from `input`
// when given, after its dialog when `prompt` is set; none when the user or
// the driver cancelled.
Expected<std::optional<ByteVector>, PrinterError> open_printer_settings(
    std::string_view printer, std::optional<ByteSpan> input, std::optional<ParentWindow> parent,
    bool prompt);
Expected<PrinterDc, PrinterError> create_printer_dc(std::string_view printer,
                                                    std::optional<ByteSpan> settings);
Expected<PrinterPageMetrics, PrinterError> read_page_metrics(const PrinterDc& dc);

// The block when its sizes agree (dmSize at 68, dmDriverExtra at 70).
Expected<ByteVector, PrinterError> check_printer_settings(ByteVector block);

}  // namespace pdfdrell::platform
