// The part of a link or command line after "#" that says where a document
// opens: "page=3", "nameddest=Chapter2", or a bare destination name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pdfdrell::engine {

struct OpenDestination {
  std::variant<std::uint64_t, std::string> target;  // 0-based page, or a named destination
  friend bool operator==(const OpenDestination&, const OpenDestination&) = default;
};

// Empty: none. Without "=": the whole fragment names a destination. Else the
// parts between "&" and "#": "page" (ASCII case ignored) with a decimal
// number from 1 (trimmed, one leading "+") and "nameddest" with a non-empty
// value; the last part that qualifies wins. Never fails.
std::optional<OpenDestination> parse_open_parameters(std::string_view fragment);

}  // namespace pdfdrell::engine
