// Lists the window keeps between runs, read back from JSON arrays element by
// element: an unusable element is skipped, never an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::ui::app {

struct PrivateDocumentLink {
  std::string name, email, url;
  friend bool operator==(const PrivateDocumentLink&, const PrivateDocumentLink&) = default;
};

struct PrivateDocumentEntry {
  std::string server, id, title, key;  // id and key never empty
  std::vector<PrivateDocumentLink> links;
  friend bool operator==(const PrivateDocumentEntry&, const PrivateDocumentEntry&) = default;
};

struct SessionFileEntry {
  std::string path;  // never empty
  std::optional<std::uint64_t> page;
  friend bool operator==(const SessionFileEntry&, const SessionFileEntry&) = default;
};

// The usable entries of a JSON array text; anything but an array gives none.
std::vector<PrivateDocumentEntry> read_private_document_entries(std::string_view json_array);
// At most `limit` usable entries, in array order.
std::vector<SessionFileEntry> read_session_file_entries(std::string_view json_array, std::size_t limit);

// Plain RGBA bytes from premultiplied pixels, with the leading and trailing
// bytes around them, in one buffer allocated at its final size.
std::vector<std::uint8_t> unpremultiply_rgba_bytes(std::span<const std::uint8_t> leading,
                                                   std::span<const std::uint8_t> pixels,
                                                   std::span<const std::uint8_t> trailing);

}  // namespace pdfdrell::ui::app
