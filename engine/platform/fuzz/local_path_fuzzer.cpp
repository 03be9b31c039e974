// Link text comes from documents: any bytes must resolve or be refused
// without a fault. The input's first line is the document path, the rest the link.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/platform/local_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view link = newline == std::string_view::npos ? input : input.substr(newline + 1);
  std::optional<std::string_view> document;
  if (newline != std::string_view::npos) document = input.substr(0, newline);
  (void)pdfdrell::platform::resolve_link_path(link, document);
  (void)pdfdrell::platform::resolve_absolute_link_path(link, std::nullopt);
  (void)pdfdrell::platform::parse_windows_path(link, false);
  return 0;
}
