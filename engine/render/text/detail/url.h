// A URL parser after the WHATWG URL Standard, for what link targets need:
// absolute http and https URLs (and the other special schemes except file)
// and relative references against them. Hosts go through IDNA (ICU's UTS 46)
// and the IPv4 and IPv6 parsers. Other schemes are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::render::text_detail {

struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised
  std::optional<std::uint16_t> port;
  std::vector<std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  std::string serialize() const;
};

// None where the standard's parser fails (or for a scheme this parser does
// not handle).
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace pdfdrell::render::text_detail
