#include "engine/platform/detail/printer_rules.h"

#include "engine/platform/detail/utf8.h"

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
  for (std::size_t i = 0; i < name.size();) {
    const auto c = decode_utf8_at(name, i);
    const char32_t cp = c ? c->code_point : 0xFFFD;
    i += c ? c->length : 1;
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  out += u'\0';
  return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
  units = units.substr(0, std::min(units.find(u'\0'), kMaxNameUnits));
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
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
