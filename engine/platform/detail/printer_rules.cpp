#include "engine/platform/detail/printer_rules.h"

#include "engine/base/utf8.h"
#include "engine/platform/detail/ascii_text.h"

namespace pdfdrell::platform {
namespace {

constexpr std::size_t kMinimumBlock = 72;
constexpr std::size_t kMinimumPublicPart = 156;
constexpr std::size_t kMaxNameUnits = 32768;

std::optional<std::uint16_t> read_u16(ByteSpan block, std::size_t at) {
  if (block.size() < at + 2) return std::nullopt;
  return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

PrinterError settings_error(std::string_view text) {
  return PrinterError{PrinterErrorKind::Settings, std::string(text)};
}

}  // namespace

Expected<ByteVector, PrinterError> check_printer_settings(ByteVector block) {
  if (block.size() < kMinimumBlock) return make_unexpected(settings_error(kSettingsTooShortText));
  const std::size_t public_part = *read_u16(block, 68);
  const std::size_t private_part = *read_u16(block, 70);
  if (block.size() > kMaxPrinterSettingsBytes || public_part < kMinimumPublicPart ||
      block.size() != public_part + private_part) {
    return make_unexpected(settings_error(kSettingsDamagedText));
  }
  return block;
}

namespace detail {

Expected<PrinterPageMetrics, PrinterError> metrics_from_caps(const DeviceCaps& caps) {
  if (caps.logpixelsx <= 0 || caps.logpixelsy <= 0) {
    return make_unexpected(PrinterError{PrinterErrorKind::Printer, std::string(kNoResolutionText)});
  }
  const auto x = [&](std::int32_t d) { return d * 72.0 / caps.logpixelsx; };
  const auto y = [&](std::int32_t d) { return d * 72.0 / caps.logpixelsy; };
  PrinterPageMetrics m;
  m.left_offset = x(caps.physical_offset_x);
  m.top_offset = y(caps.physical_offset_y);
  m.printable_width = x(caps.horzres);
  m.printable_height = y(caps.vertres);
  const bool paper_known = caps.physical_width >= 1 && caps.physical_height >= 1;
  m.paper_width = paper_known ? x(caps.physical_width) : m.printable_width;
  m.paper_height = paper_known ? y(caps.physical_height) : m.printable_height;
  m.dpi_x = caps.logpixelsx;
  m.dpi_y = caps.logpixelsy;
  return m;
}

Expected<ByteVector, PrinterError> take_driver_block(ByteSpan output, std::size_t reported) {
  ByteSpan block = output.first(std::min(output.size(), reported));
  const std::size_t declared =
      std::size_t{read_u16(block, 68).value_or(0)} + read_u16(block, 70).value_or(0);
  if (declared < block.size()) block = block.first(declared);
  return check_printer_settings(ByteVector(block.begin(), block.end()));
}

Expected<std::u16string, PrinterError> printer_name_utf16(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    return make_unexpected(settings_error(kNameHasNulText));
  }
  std::u16string out;
  for (std::size_t i = 0; i < name.size();) append_utf16(out, next_code_point_bytewise(name, i));
  out += u'\0';
  return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
  return pdfdrell::utf16_to_utf8(units.substr(0, std::min(units.find(u'\0'), kMaxNameUnits)));
}

PrinterError printer_call_failed(std::string_view what, std::string_view system_text) {
  std::string text(what);
  text += " failed: ";
  text += system_text;
  return PrinterError{PrinterErrorKind::Printer, std::move(text)};
}

PrinterError refused_settings(std::string_view printer) {
  std::string text = "printer \u201C";
  text += printer;
  text += "\u201D refused these settings; choose Print Settings\u2026 again";
  return settings_error(text);
}

std::optional<std::string> parse_lpstat_default(std::string_view output) {
  constexpr std::string_view kLead = "system default destination:";
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
    if (!line.starts_with(kLead)) continue;
    const std::string_view name = trim_ascii_space(line.substr(kLead.size()));
    if (name.empty() || !is_valid_utf8(name)) return std::nullopt;
    return std::string(name);
  }
  return std::nullopt;
}

}  // namespace detail
}  // namespace pdfdrell::platform
