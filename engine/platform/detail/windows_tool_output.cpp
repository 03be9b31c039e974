#include "engine/platform/detail/windows_tool_output.h"

#include "engine/base/ascii.h"
#include "engine/base/utf8.h"
#include "engine/platform/detail/ascii_text.h"

namespace pdfdrell::platform::detail {
namespace {

bool is_hex(char c) { return hex_digit_value(c) >= 0; }

// The second line carries dash-separated byte pairs ("01-00-14-80", "+5")
// that are checked for shape only.
bool is_byte_groups(std::string_view text) {
  if (text.empty()) return true;
  while (true) {
    const std::size_t dash = text.find('-');
    const std::string_view group = text.substr(0, dash);
    if (group.size() != 2 || !is_hex(group[1]) || (!is_hex(group[0]) && group[0] != '+')) {
      return false;
    }
    if (dash == std::string_view::npos) return true;
    text = text.substr(dash + 1);
  }
}

}  // namespace

bool is_sid_text(std::string_view text) {
  if (text.size() < 4 || !text.starts_with("S-1-")) return false;
  std::string_view rest = text.substr(4);
  while (true) {
    const std::size_t dash = rest.find('-');
    const std::string_view group = rest.substr(0, dash);
    if (group.empty()) return false;
    for (char c : group) {
      if (c < '0' || c > '9') return false;
    }
    if (dash == std::string_view::npos) return true;
    rest = rest.substr(dash + 1);
  }
}

Expected<std::string, SystemError> parse_whoami_sid(std::string_view output) {
  const std::string text = lossy_utf8_bytewise(output);
  std::string_view line = trim_ascii_space(text);
  if (const std::size_t comma = line.rfind(','); comma != std::string_view::npos) {
    line = line.substr(comma + 1);
  }
  line = trim_ascii_space(line);
  while (!line.empty() && line.front() == '"') line.remove_prefix(1);
  while (!line.empty() && line.back() == '"') line.remove_suffix(1);
  if (!is_sid_text(line)) {
    return make_unexpected(own_error(SystemErrorKind::Other, "whoami /user printed no SID"));
  }
  return std::string(line);
}

Expected<std::string, SystemError> parse_acl_readback(std::string_view output) {
  const auto unreadable = [] {
    return make_unexpected(own_error(SystemErrorKind::Other,
                                     "PowerShell could not read the file's owner and access list"));
  };
  const std::string text = lossy_utf8_bytewise(output);
  const std::size_t newline = text.find('\n');
  if (newline == std::string::npos) return unreadable();
  const std::string_view descriptor = trim_ascii_space(std::string_view(text).substr(0, newline));
  if (descriptor.find("O:") == std::string_view::npos) return unreadable();
  if (!is_byte_groups(trim_ascii_space(std::string_view(text).substr(newline + 1)))) {
    return unreadable();
  }
  return std::string(descriptor);
}

}  // namespace pdfdrell::platform::detail
