#include "engine/fonts/pdf_font.h"

#include <algorithm>
#include <set>

#include "engine/base/utf8.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::fonts {

namespace {

// The one character of a text that holds exactly one.
std::optional<char32_t> single_char(const std::string& text) {
  auto c = decode_utf8_at(text, 0);
  if (!c || c->length != text.size()) return std::nullopt;
  return c->code_point;
}

bool all_white_space(const std::string& text) {
  bool white = true;
  for_each_code_point_bytewise(text, [&](char32_t c) {
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 ||
          c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
          c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000)) {
      white = false;
    }
  });
  return white;
}

}  // namespace

std::vector<SplitCode> PdfFont::split_codes(ByteSpan bytes) const {
  std::vector<SplitCode> codes;
  codes.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t remaining = bytes.size() - at;
    std::size_t count = 1;
    switch (codespace.kind) {
      case Codespace::Kind::OneByte:
        count = 1;
        break;
      case Codespace::Kind::TwoByte:
        count = 2;
        break;
      case Codespace::Kind::Ranges: {
        if (codespace.ranges.empty()) break;
        count = codespace.ranges.front().byte_count;
        for (const CodespaceRange& r : codespace.ranges) {
          if (r.byte_count > remaining) continue;
          std::size_t n = std::min<std::size_t>({r.low.size(), r.high.size(), r.byte_count});
          bool inside = true;
          for (std::size_t i = 0; i < n && inside; ++i) {
            auto b = bytes[at + i];
            inside = b >= static_cast<std::uint8_t>(r.low[i]) &&
                     b <= static_cast<std::uint8_t>(r.high[i]);
          }
          if (inside) {
            count = r.byte_count;
            break;
          }
        }
        break;
      }
    }
    count = std::clamp<std::size_t>(count, 1, remaining);
    std::uint32_t code = 0;
    for (std::size_t i = count > 4 ? count - 4 : 0; i < count; ++i) code = (code << 8) | bytes[at + i];
    codes.push_back({code, static_cast<std::uint32_t>(count)});
    at += count;
  }
  return codes;
}

std::optional<std::uint32_t> PdfFont::cid_of(std::uint32_t code) const {
  if (cid_ranges.empty()) return code;
  auto r = cid_range_index.find(code, cid_ranges.size());
  if (!r) return std::nullopt;
  const CidRange& range = cid_ranges[*r];
  std::uint64_t cid = std::uint64_t{code >= range.first ? code - range.first : 0} + range.first_cid;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(cid, 0xFFFFFFFFu));
}

double PdfFont::code_width(std::uint32_t code) const {
  if (is_cid) {
    std::uint32_t cid = cid_of(code).value_or(0);
    if (auto it = cid_widths.find(cid); it != cid_widths.end()) return it->second * scale;
    if (auto r = width_range_index.find(cid, width_ranges.size())) {
      return width_ranges[*r].width * scale;
    }
    return default_width * scale;
  }
  if (code >= first_char && code - first_char < widths.size()) {
    return widths[code - first_char] * scale;
  }
  if (standard_font) {
    std::uint32_t byte = code;
    bool symbolic = *standard_font == StandardFont::Symbol ||
                    *standard_font == StandardFont::ZapfDingbats;
    if (!symbolic) {
      if (auto it = code_text_map.encoding.find(code); it != code_text_map.encoding.end()) {
        if (auto c = single_char(it->second)) {
          if (auto b = win_ansi_byte(*c)) byte = *b;
        }
      }
    }
    if (byte <= 255) {
      std::uint16_t w = STANDARD_FONT_WIDTHS[static_cast<std::size_t>(*standard_font)][byte];
      if (w != 0) return w / 1000.0;
    }
  }
  return default_width * scale;
}

bool PdfFont::code_shows_char(std::uint32_t code, char32_t c) const {
  auto text = code_text_map.text_of(code);
  if (!text || single_char(*text) != c) return false;
  if (!is_cid) {
    if (code >= first_char && code - first_char < widths.size()) {
      double w = widths[code - first_char];
      if (w > 0) return true;
      if (code != 32) return false;
      return !is_subset || !all_white_space(*text);
    }
    return widths.empty() && !is_subset;
  }
  auto cid = cid_of(code);
  if (!cid || *cid == 0) return false;
  if (cid_widths.contains(*cid) || width_range_index.find(*cid, width_ranges.size())) return true;
  if (!is_subset) return true;
  if (*cid < glyph_cids.size()) return glyph_cids[*cid];
  if (!glyph_cids.empty()) return false;
  return dw_given;
}

std::string PdfFont::decode_text(ByteSpan bytes) const {
  std::string text;
  for (const SplitCode& code : split_codes(bytes)) {
    if (auto t = code_text_map.text_of(code.code)) text += *t;
  }
  return text;
}

std::optional<ByteVector> PdfFont::encode_text(std::string_view text) const {
  if (text.empty()) return ByteVector{};
  if (budget_exhausted) return std::nullopt;
  std::vector<char32_t> characters;
  for_each_code_point_bytewise(text, [&](char32_t c) { characters.push_back(c); });
  std::vector<char32_t> wanted = characters;
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

  KeyedMap<char32_t, std::uint32_t> codes;
  auto offer = [&](char32_t c, std::uint32_t code) { insert_lowest_code(codes, c, code); };
  for (char32_t c : wanted) {
    if (auto it = char_to_code.find(c); it != char_to_code.end()) offer(c, it->second);
  }
  for (const ToUnicodeRange& range : code_text_map.ranges) {
    if (range.last < range.first) continue;
    const std::uint64_t span = std::uint64_t{range.last} - range.first;
    auto try_offset = [&](char32_t c, std::uint32_t offset) {
      if (offset > span) return false;
      std::uint32_t code = range.first + offset;
      if (!code_shows_char(code, c)) return false;
      offer(c, code);
      return true;
    };
    for (char32_t c : wanted) {
      if (range.destination.size() == 1) {
        std::uint16_t u = range.destination[0];
        if (c == 0xFFFD) {
          // Units that read as U+FFFD: the lone surrogates and U+FFFD itself,
          // tried in the order of their codes.
          std::vector<std::uint32_t> offsets;
          auto add = [&](std::uint32_t unit) {
            std::uint32_t offset = (unit - u) & 0xFFFF;
            if (offset <= span) offsets.push_back(offset);
          };
          for (std::uint32_t unit = 0xD800; unit <= 0xDFFF; ++unit) add(unit);
          add(0xFFFD);
          std::sort(offsets.begin(), offsets.end());
          for (std::uint32_t offset : offsets) {
            if (try_offset(c, offset)) break;
          }
        } else if (c <= 0xFFFF) {
          try_offset(c, (c - u) & 0xFFFF);
        }
      } else if (range.destination.size() == 2 && c > 0xFFFF && c <= 0x10FFFF) {
        std::uint16_t high = static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10));
        std::uint16_t low = static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        if (high == range.destination[0]) try_offset(c, (low - range.destination[1]) & 0xFFFF);
      }
    }
  }

  const std::uint32_t width = std::clamp<std::uint32_t>(code_bytes, 1, 4);
  ByteVector out;
  out.reserve(characters.size() * width);
  for (char32_t c : characters) {
    auto it = codes.find(c);
    if (it == codes.end()) return std::nullopt;
    for (int shift = static_cast<int>(width - 1) * 8; shift >= 0; shift -= 8) {
      out.push_back(static_cast<std::uint8_t>(it->second >> shift));
    }
  }
  return out;
}

bool PdfFont::matches_code_pairs(std::span<const std::pair<std::uint32_t, char32_t>, 17> pairs,
                                 std::uint16_t unit) const {
  for (auto [code, c] : pairs) {
    auto text = code_text_map.text_of(code);
    if (!text || single_char(*text) != c) return false;
  }
  return std::any_of(code_text_map.ranges.begin(), code_text_map.ranges.end(),
                     [&](const ToUnicodeRange& r) {
                       return r.first == 0xFF && r.last == 0x1FF && r.destination.size() == 1 &&
                              r.destination[0] == unit;
                     });
}

void PdfFont::finish() {
  std::vector<CodeRange> spans;
  spans.reserve(cid_ranges.size());
  for (const CidRange& r : cid_ranges) spans.push_back({r.first, r.last});
  cid_range_index.boundaries = build_range_index(spans, OverlapRule::FirstDefinedWins);
  spans.clear();
  for (const WidthRange& r : width_ranges) spans.push_back({r.first, r.last});
  width_range_index.boundaries = build_range_index(spans, OverlapRule::FirstDefinedWins);

  char_to_code.clear();
  auto consider = [&](std::uint32_t code, const std::string& text) {
    auto c = single_char(text);
    if (c && code_shows_char(code, *c)) insert_lowest_code(char_to_code, *c, code);
  };
  for (const auto& [code, entry] : code_text_map.singles) consider(code, entry.second);
  for (const auto& [code, text] : code_text_map.encoding) consider(code, text);
}

}  // namespace pdfdrell::fonts
