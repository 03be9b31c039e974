#include "engine/cos/document/open.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

// How rare a byte is in the text of a PDF file: the space and the common
// letters of English are frequent, everything else (digits, upper case,
// punctuation) counts as rare.
constexpr std::array<std::uint8_t, 256> kByteRank = [] {
  std::array<std::uint8_t, 256> rank{};
  rank.fill(27);
  rank[' '] = 0;
  constexpr std::string_view kByFrequency = "etaoinsrhldcumfpgwybvkxjqz";
  for (std::size_t i = 0; i < kByFrequency.size(); ++i)
    rank[static_cast<unsigned char>(kByFrequency[i])] = static_cast<std::uint8_t>(i + 1);
  return rank;
}();

}  // namespace

std::optional<std::uint64_t> find_bytes(ByteSpan data, ByteSpan pattern, std::uint64_t from,
                                        std::uint64_t to) {
  const std::uint64_t end = std::min<std::uint64_t>(data.size(), to);
  const std::size_t m = pattern.size();
  if (m == 0 || from >= end || end - from < m) return std::nullopt;
  std::size_t anchor = 0;
  for (std::size_t i = 0; i < m; ++i)
    if (kByteRank[pattern[i]] >= kByteRank[pattern[anchor]]) anchor = i;
  const std::uint8_t anchor_byte = pattern[anchor];
  const std::uint8_t* base = data.data();
  // The anchor of a match at p stands at p + anchor, p from `from` to end - m.
  std::size_t q = static_cast<std::size_t>(from) + anchor;
  const std::size_t last = static_cast<std::size_t>(end - m) + anchor;
  while (q <= last) {
    const void* hit = std::memchr(base + q, anchor_byte, last - q + 1);
    if (!hit) return std::nullopt;
    q = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
    const std::size_t p = q - anchor;
    if (std::memcmp(base + p, pattern.data(), m) == 0) return p;
    ++q;
  }
  return std::nullopt;
}

std::pair<std::uint8_t, std::uint64_t> catalog_score(const Document& document,
                                                     std::uint64_t position,
                                                     const Dictionary& dictionary) {
  const auto root = dictionary.find_reference(names::Root);
  if (!root) return {2, 0};
  auto object = load_object(document, root->number, root->generation);
  if (!object || !(*object)->is_dictionary()) return {2, 0};
  const Dictionary& catalog = (*object)->dictionary();
  const Object* type = catalog.find(names::Type);
  if ((type && type->is_name(names::Catalog)) || catalog.contains(names::Pages))
    return {1, position};
  return {0, position};
}

}  // namespace pdfdrell::cos
