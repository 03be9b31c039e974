#include "engine/platform/zone_identifier.h"

#include "engine/platform/detail/ascii_text.h"
#include "engine/platform/detail/posix_files.h"

namespace pdfdrell::platform {
namespace {

using detail::equals_ignoring_ascii_case;

// Exactly the white space the system's own reader trims: no vertical tab.
bool is_zone_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_zone_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_zone_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_zone_number(std::string_view value) {
  if (value.empty() || value.size() > 10) return false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

namespace detail {

bool names_a_zone(std::string_view content) {
  bool in_zone_section = false;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    const std::string_view line = trim(content.substr(0, end));
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      in_zone_section = equals_ignoring_ascii_case(line, "[ZoneTransfer]");
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !in_zone_section) continue;
    if (equals_ignoring_ascii_case(trim(line.substr(0, equals)), "ZoneId") &&
        is_zone_number(trim(line.substr(equals + 1)))) {
      return true;
    }
  }
  return false;
}

}  // namespace detail

std::optional<ByteVector> read_zone_identifier(const std::filesystem::path& source) {
  auto data = detail::read_named_stream(source, kZoneStreamName, kMaxZoneIdentifierBytes + 1);
  if (!data || data->size() > kMaxZoneIdentifierBytes) return std::nullopt;
  if (!detail::names_a_zone(as_chars(*data))) return std::nullopt;
  return std::move(*data);
}

Expected<void, SystemError> write_zone_identifier(
    const std::filesystem::path& target, const std::optional<std::filesystem::path>& source) {
  std::optional<ByteVector> zone;
  if (source) zone = read_zone_identifier(*source);
  const ByteSpan text = zone ? ByteSpan(*zone) : as_bytes(kDefaultZoneIdentifier);
  return detail::write_named_stream(target, kZoneStreamName, text);
}

}  // namespace pdfdrell::platform
