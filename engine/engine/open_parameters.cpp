#include "engine/engine/open_parameters.h"

namespace pdfdrell::engine {

namespace {

bool key_is(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != name[i]) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<std::uint64_t> page_number(std::string_view v) {
  v = trim(v);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n == 0) return std::nullopt;
  return n;
}

}  // namespace

std::optional<OpenDestination> parse_open_parameters(std::string_view fragment) {
  if (fragment.empty()) return std::nullopt;
  if (fragment.find('=') == std::string_view::npos) return OpenDestination{std::string(fragment)};
  std::optional<OpenDestination> found;
  std::size_t start = 0;
  while (start <= fragment.size()) {
    std::size_t end = fragment.find_first_of("&#", start);
    if (end == std::string_view::npos) end = fragment.size();
    const std::string_view part = fragment.substr(start, end - start);
    const std::size_t eq = part.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view key = part.substr(0, eq), value = part.substr(eq + 1);
      if (key_is(key, "page")) {
        if (auto n = page_number(value)) found = OpenDestination{*n - 1};
      } else if (key_is(key, "nameddest") && !value.empty()) {
        found = OpenDestination{std::string(value)};
      }
    }
    start = end + 1;
  }
  return found;
}

}  // namespace pdfdrell::engine
