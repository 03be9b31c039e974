#include "engine/ui/app/persisted_lists.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pdfdrell::ui::app {
namespace {

using Json = nlohmann::json;

std::string text_at(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

Json parse_array(std::string_view text) {
  // A deeply nested or broken file must not fail the reader: it reads as empty.
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return Json::array();
  return parsed;
}

}  // namespace

std::vector<PrivateDocumentEntry> read_private_document_entries(std::string_view json_array) {
  std::vector<PrivateDocumentEntry> entries;
  for (const Json& element : parse_array(json_array)) {
    PrivateDocumentEntry entry{text_at(element, "server"), text_at(element, "id"), text_at(element, "title"),
                               text_at(element, "key"), {}};
    if (entry.id.empty() || entry.key.empty()) continue;
    if (const auto links = element.find("links"); links != element.end() && links->is_array()) {
      for (const Json& link : *links) {
        entry.links.push_back({text_at(link, "name"), text_at(link, "email"), text_at(link, "url")});
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<SessionFileEntry> read_session_file_entries(std::string_view json_array, std::size_t limit) {
  std::vector<SessionFileEntry> entries;
  for (const Json& element : parse_array(json_array)) {
    if (entries.size() >= limit) break;
    std::string path = text_at(element, "path");
    if (path.empty()) continue;
    SessionFileEntry entry{std::move(path), std::nullopt};
    if (const auto page = element.find("page"); page != element.end() && page->is_number_unsigned()) {
      entry.page = page->get<std::uint64_t>();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::uint8_t> unpremultiply_rgba_bytes(std::span<const std::uint8_t> leading,
                                                   std::span<const std::uint8_t> pixels,
                                                   std::span<const std::uint8_t> trailing) {
  std::vector<std::uint8_t> out;
  const std::size_t whole = pixels.size() / 4 * 4;
  out.reserve(leading.size() + whole + trailing.size());
  out.insert(out.end(), leading.begin(), leading.end());
  for (std::size_t i = 0; i < whole; i += 4) {
    const std::uint8_t alpha = pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      if (alpha == 0 || alpha == 255) {
        out.push_back(pixels[i + c]);
      } else {
        const float value = static_cast<float>(pixels[i + c]) * 255.0f / static_cast<float>(alpha) + 0.5f;
        out.push_back(static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)));
      }
    }
    out.push_back(alpha);
  }
  out.insert(out.end(), trailing.begin(), trailing.end());
  return out;
}

}  // namespace pdfdrell::ui::app
