// The parts of printer queries that do not need a driver: reading what the
// driver returns and the device's figures, names in the system's encoding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/printer.h"

namespace pdfdrell::platform::detail {

// The GetDeviceCaps figures of a device context.
struct DeviceCaps {
  std::int32_t logpixelsx = 0, logpixelsy = 0;          // 88, 90
  std::int32_t physical_width = 0, physical_height = 0;  // 110, 111
  std::int32_t physical_offset_x = 0, physical_offset_y = 0;  // 112, 113
  std::int32_t horzres = 0, vertres = 0;                 // 8, 10
};

Expected<PrinterPageMetrics, PrinterError> metrics_from_caps(const DeviceCaps& caps);

// What the driver wrote into a buffer of `reported` bytes, cut to the sizes
// the block declares, then checked.
Expected<ByteVector, PrinterError> take_driver_block(ByteSpan output, std::size_t reported);

// The name as UTF-16 with a terminating NUL.
Expected<std::u16string, PrinterError> printer_name_utf16(std::string_view name);
// Up to the first NUL, at most 32,768 units; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

PrinterError printer_call_failed(std::string_view what, std::string_view system_text);
PrinterError refused_settings(std::string_view printer);

// The name in "lpstat -d" output, if it names a default destination.
std::optional<std::string> parse_lpstat_default(std::string_view output);
// Runs the given lpstat with "-d" (no shell) and reads its answer.
std::optional<std::string> query_lpstat_default(const std::filesystem::path& lpstat);

}  // namespace pdfdrell::platform::detail
