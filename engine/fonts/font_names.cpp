#include "engine/fonts/font_names.h"

#include <array>
#include <vector>

#include "engine/base/utf8.h"
#include "engine/fonts/detail/big_endian.h"

namespace pdfdrell::fonts {

using detail::read_u16;
using detail::sub_span;

namespace {

constexpr std::size_t kMaxNameBytes = 128;

constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4,
    0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
    0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020,
    0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4,
    0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202,
    0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1,
    0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3,
    0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A,
    0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC,
    0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF,
    0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

struct NameRecord {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t language;
  std::uint16_t name_id;
  ByteSpan bytes;  // empty when the record points outside the table
};

std::optional<std::string> decode_utf16be(ByteSpan bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t unit = (char32_t{bytes[i]} << 8) | bytes[i + 1];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      char32_t low = (char32_t{bytes[i + 2]} << 8) | bytes[i + 3];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    append_utf8(out, unit);
  }
  return out;
}

std::optional<std::string> decode_record(const NameRecord& record) {
  switch (record.platform) {
    case 0:  // Unicode
      return decode_utf16be(record.bytes);
    case 3:  // Windows: symbol, BMP and full-repertoire Unicode are UTF-16BE
      if (record.encoding == 0 || record.encoding == 1 || record.encoding == 10) {
        return decode_utf16be(record.bytes);
      }
      return std::nullopt;
    case 1:  // Macintosh
      if (record.encoding != 0) return std::nullopt;
      {
        std::string out;
        for (std::uint8_t b : record.bytes) {
          append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{kMacRomanHigh[b - 0x80]});
        }
        return out;
      }
    default:
      return std::nullopt;
  }
}

// Parsed records in table order, with the language of each as a tag where the
// tag matters to the choice of a name ("en" for Macintosh English, or the tag
// of a format-1 language-tag record); other languages get an empty tag.
struct NameTable {
  std::vector<NameRecord> records;
  std::vector<std::string> language_tags;
};

std::optional<NameTable> read_name_table(const SfntFont& font) {
  auto name = font.table(table_tag("name"));
  if (!name) return std::nullopt;
  auto format = read_u16(*name, 0);
  auto count = read_u16(*name, 2);
  auto storage = read_u16(*name, 4);
  if (!format || !count || !storage) return std::nullopt;

  auto string_at = [&](std::uint16_t offset, std::uint16_t length) {
    return sub_span(*name, std::size_t{*storage} + offset, length).value_or(ByteSpan{});
  };

  NameTable table;
  std::size_t at = 6;
  for (std::size_t i = 0; i < *count; ++i, at += 12) {
    auto platform = read_u16(*name, at);
    auto encoding = read_u16(*name, at + 2);
    auto language = read_u16(*name, at + 4);
    auto name_id = read_u16(*name, at + 6);
    auto length = read_u16(*name, at + 8);
    auto offset = read_u16(*name, at + 10);
    if (!offset) break;  // the record array is cut short: keep what was read
    table.records.push_back({*platform, *encoding, *language, *name_id, string_at(*offset, *length)});
  }
  std::vector<ByteSpan> tag_records;
  if (*format == 1) {
    auto tag_count = read_u16(*name, at);
    for (std::size_t i = 0; tag_count && i < *tag_count; ++i) {
      auto length = read_u16(*name, at + 2 + i * 4);
      auto offset = read_u16(*name, at + 4 + i * 4);
      if (!offset) break;
      tag_records.push_back(string_at(*offset, *length));
    }
  }
  for (const NameRecord& record : table.records) {
    std::string tag;
    if (record.platform == 1 && record.language == 0) {
      tag = "en";
    } else if (record.platform == 3 && record.language == 0x0409) {
      tag = "en-US";
    } else if (record.language >= 0x8000 && record.language - 0x8000u < tag_records.size()) {
      tag = decode_utf16be(tag_records[record.language - 0x8000u]).value_or("");
    }
    table.language_tags.push_back(std::move(tag));
  }
  return table;
}

}  // namespace

std::optional<std::string> font_name_string(const SfntFont& font, std::uint16_t name_id) {
  auto table = read_name_table(font);
  if (!table) return std::nullopt;
  const NameRecord* chosen = nullptr;
  for (std::size_t i = 0; i < table->records.size() && !chosen; ++i) {
    if (table->records[i].name_id == name_id && table->language_tags[i] == "en") {
      chosen = &table->records[i];
    }
  }
  for (std::size_t i = 0; i < table->records.size() && !chosen; ++i) {
    if (table->records[i].name_id == name_id) chosen = &table->records[i];
  }
  if (!chosen) return std::nullopt;
  auto text = decode_record(*chosen);
  if (!text || text->empty() || text->size() > kMaxNameBytes) return std::nullopt;
  return text;
}

std::string font_name_text(const SfntFont& font, std::uint16_t name_id) {
  std::string joined;
  auto table = read_name_table(font);
  if (!table) return joined;
  for (const NameRecord& record : table->records) {
    if (record.name_id != name_id) continue;
    if (auto text = decode_record(record)) joined += *text;
  }
  return joined;
}

}  // namespace pdfdrell::fonts
