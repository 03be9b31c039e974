// Small font programs written by hand for tests: a table directory around
// whatever tables a case needs, and the name and cmap tables in their plain
// forms.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::fixtures {

struct TableBytes {
  std::string tag;
  ByteVector bytes;
};

inline void put16(ByteVector& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(ByteVector& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
inline void put_tag(ByteVector& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

// Tables are written in the order given, each padded to four bytes.
inline ByteVector build_sfnt(const std::vector<TableBytes>& tables,
                             std::uint32_t version = 0x00010000) {
  ByteVector out;
  put32(out, version);
  put16(out, static_cast<std::uint32_t>(tables.size()));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  std::size_t offset = 12 + tables.size() * 16;
  for (const TableBytes& t : tables) {
    put_tag(out, t.tag);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, static_cast<std::uint32_t>(t.bytes.size()));
    offset += (t.bytes.size() + 3) & ~std::size_t{3};
  }
  for (const TableBytes& t : tables) {
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

struct NameRecordSpec {
  std::uint16_t platform, encoding, language, name_id;
  ByteVector bytes;
};

inline ByteVector utf16be(std::u16string_view text) {
  ByteVector out;
  for (char16_t c : text) put16(out, c);
  return out;
}
inline ByteVector latin1(std::string_view text) { return ByteVector(text.begin(), text.end()); }

inline ByteVector name_table(const std::vector<NameRecordSpec>& records) {
  ByteVector out, strings;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(records.size()));
  put16(out, static_cast<std::uint32_t>(6 + records.size() * 12));
  for (const NameRecordSpec& r : records) {
    put16(out, r.platform);
    put16(out, r.encoding);
    put16(out, r.language);
    put16(out, r.name_id);
    put16(out, static_cast<std::uint32_t>(r.bytes.size()));
    put16(out, static_cast<std::uint32_t>(strings.size()));
    strings.insert(strings.end(), r.bytes.begin(), r.bytes.end());
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

using Mapping = std::vector<std::pair<char32_t, std::uint16_t>>;

// A format 4 subtable with one segment per character, characters ascending.
inline ByteVector cmap_format4(const Mapping& mapping) {
  std::size_t segments = mapping.size() + 1;
  ByteVector out;
  put16(out, 4);
  put16(out, static_cast<std::uint32_t>(16 + segments * 8));
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(segments * 2));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  for (auto [c, g] : mapping) put16(out, c);
  put16(out, 0xFFFF);
  put16(out, 0);
  for (auto [c, g] : mapping) put16(out, c);
  put16(out, 0xFFFF);
  for (auto [c, g] : mapping) put16(out, (g - c) & 0xFFFF);
  put16(out, 1);
  for (std::size_t i = 0; i < segments; ++i) put16(out, 0);
  return out;
}

inline ByteVector cmap_format12(const Mapping& mapping) {
  ByteVector out;
  put16(out, 12);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(16 + mapping.size() * 12));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(mapping.size()));
  for (auto [c, g] : mapping) {
    put32(out, c);
    put32(out, c);
    put32(out, g);
  }
  return out;
}

struct CmapSubtable {
  std::uint16_t platform, encoding;
  ByteVector bytes;
};

inline ByteVector cmap_table(const std::vector<CmapSubtable>& subtables) {
  ByteVector out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(subtables.size()));
  std::size_t offset = 4 + subtables.size() * 8;
  for (const CmapSubtable& s : subtables) {
    put16(out, s.platform);
    put16(out, s.encoding);
    put32(out, static_cast<std::uint32_t>(offset));
    offset += s.bytes.size();
  }
  for (const CmapSubtable& s : subtables) out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  return out;
}

// A font file of this machine, or nothing so that the test can skip.
inline std::optional<ByteVector> read_font_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pdfdrell::fonts::fixtures
