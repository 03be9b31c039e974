// Link targets against a base URI: the input is the base, a line feed and the
// target. Every URL that parses must read back to itself once serialised.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/render/text/detail/url.h"
#include "engine/render/text/links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view base = input.substr(0, split);
  const std::string_view target = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  (void)pdfdrell::render::resolve_link_uri(base, target);

  using pdfdrell::render::text_detail::parse_url;
  for (const std::string_view text : {base, target}) {
    const auto url = parse_url(text);
    if (!url) continue;
    const std::string once = url->serialize();
    const auto again = parse_url(once);
    if (!again || again->serialize() != once) std::abort();
  }
  return 0;
}
