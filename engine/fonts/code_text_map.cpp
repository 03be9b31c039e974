#include "engine/fonts/code_text_map.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/utf8.h"
#include "engine/fonts/cmap_tokenizer.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::size_t kMaxDestinationUnits = 256;
constexpr std::uint32_t kMaxStringRangeCodes = 65536;

std::uint32_t next_order(std::uint32_t& order) {
  if (order != 0xFFFFFFFFu) ++order;
  return order;
}

// The big-endian value of the last four bytes; 0 for none.
std::uint32_t code_of(std::string_view bytes) {
  if (bytes.size() > 4) bytes.remove_prefix(bytes.size() - 4);
  std::uint32_t code = 0;
  for (char b : bytes) code = (code << 8) | static_cast<std::uint8_t>(b);
  return code;
}

bool is_keyword(const CmapToken& t, std::string_view word) {
  return t.kind == CmapToken::Kind::Keyword && t.text == word;
}

}  // namespace

std::vector<std::uint16_t> utf16be_units(ByteSpan bytes) {
  std::vector<std::uint16_t> units;
  units.reserve((bytes.size() + 1) / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint16_t high = bytes[i];
    std::uint16_t low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    units.push_back(static_cast<std::uint16_t>((high << 8) | low));
  }
  return units;
}

std::string utf16be_text(ByteSpan bytes) {
  std::vector<std::uint16_t> units = utf16be_units(bytes.first(std::min<std::size_t>(bytes.size(), 2 * kMaxDestinationUnits)));
  return utf16_to_utf8(units);
}

std::string cmap_range_text(const ToUnicodeRange& range, std::uint32_t code) {
  if (range.destination.empty()) return {};
  std::uint32_t offset = code >= range.first ? code - range.first : 0;
  std::vector<std::uint16_t> units = range.destination;
  units.back() = static_cast<std::uint16_t>(units.back() + offset);
  return utf16_to_utf8(units);
}

std::optional<std::string> CodeTextMap::text_of(std::uint32_t code) const {
  const ToUnicodeRange* range = nullptr;
  if (code < 0x10000) {
    if (code < direct.size() && direct[code] >= 0) range = &ranges[direct[code]];
  } else if (auto r = range_index.find(code, ranges.size())) {
    range = &ranges[*r];
  }
  const std::pair<std::uint32_t, std::string>* single = nullptr;
  bool maybe_single = code >= 0x10000 ||
                      (code / 64 < single_codes.size() && (single_codes[code / 64] >> (code % 64)) & 1);
  if (maybe_single) {
    auto it = singles.find(code);
    if (it != singles.end()) single = &it->second;
  }
  if (range && (!single || range->order >= single->first)) return cmap_range_text(*range, code);
  if (single) return single->second;
  auto it = encoding.find(code);
  if (it != encoding.end()) return it->second;
  return std::nullopt;
}

bool CodeTextMap::insert_single(std::uint32_t& budget, std::uint32_t& order, std::uint32_t code,
                                std::string text) {
  if (budget < 1) return false;
  budget -= 1;
  singles.insert_or_assign(code, std::pair{next_order(order), std::move(text)});
  return true;
}

bool CodeTextMap::insert_range(std::uint32_t& budget, std::uint32_t& order, std::uint32_t first,
                               std::uint32_t last, std::vector<std::uint16_t> destination) {
  if (budget < 2) return false;
  budget -= 2;
  if (destination.size() > kMaxDestinationUnits) destination.resize(kMaxDestinationUnits);
  ranges.push_back({std::move(destination), first, last, next_order(order)});
  return true;
}

void CodeTextMap::rebuild_indexes() {
  std::vector<CodeRange> spans;
  spans.reserve(ranges.size());
  for (const ToUnicodeRange& r : ranges) spans.push_back({r.first, r.last});
  range_index.boundaries = build_range_index(spans, OverlapRule::LastDefinedWins);

  direct.clear();
  std::uint32_t highest = 0;
  bool any = false;
  for (const ToUnicodeRange& r : ranges) {
    if (r.last < r.first || r.first >= 0x10000) continue;
    highest = std::max(highest, std::min<std::uint32_t>(r.last, 0xFFFF));
    any = true;
  }
  if (any) {
    direct.assign(std::size_t{highest} + 1, -1);
    const auto& b = range_index.boundaries;
    for (std::size_t i = 0; i < b.size() && b[i].start <= highest; ++i) {
      if (!b[i].range) continue;
      std::uint32_t end = i + 1 < b.size() ? std::min<std::uint32_t>(b[i + 1].start - 1, highest)
                                           : highest;
      std::fill(direct.begin() + b[i].start, direct.begin() + end + 1,
                static_cast<std::int32_t>(*b[i].range));
    }
  }

  single_codes.clear();
  for (const auto& [code, entry] : singles) {
    if (code >= 0x10000) continue;
    if (code / 64 >= single_codes.size()) single_codes.resize(code / 64 + 1, 0);
    single_codes[code / 64] |= std::uint64_t{1} << (code % 64);
  }
}

void parse_to_unicode_cmap(ByteSpan cmap, CodeTextMap& map) {
  std::uint32_t budget = kToUnicodeEntryBudget;
  std::uint32_t order = 0;
  // Continue the order of mappings already in the map, so a second CMap's
  // entries count as defined later.
  for (const ToUnicodeRange& r : map.ranges) order = std::max(order, r.order);
  for (const auto& [code, entry] : map.singles) order = std::max(order, entry.first);

  CmapTokenizer tokens(cmap);
  bool stopped = false;
  while (!stopped) {
    CmapToken token = tokens.next();
    if (token.kind == CmapToken::Kind::End) break;
    if (is_keyword(token, "beginbfchar")) {
      while (!stopped) {
        CmapToken source = tokens.next();
        if (source.kind == CmapToken::Kind::End || is_keyword(source, "endbfchar")) break;
        if (source.kind != CmapToken::Kind::String) continue;
        CmapToken destination = tokens.next();
        if (destination.kind == CmapToken::Kind::End || is_keyword(destination, "endbfchar")) break;
        if (destination.kind != CmapToken::Kind::String) continue;
        if (!map.insert_single(budget, order, code_of(source.text),
                               utf16be_text(as_bytes(destination.text)))) {
          stopped = true;
        }
      }
    } else if (is_keyword(token, "beginbfrange")) {
      while (!stopped) {
        CmapToken low = tokens.next();
        if (low.kind == CmapToken::Kind::End || is_keyword(low, "endbfrange")) break;
        if (low.kind != CmapToken::Kind::String) continue;
        CmapToken high = tokens.next();
        if (high.kind == CmapToken::Kind::End || is_keyword(high, "endbfrange")) break;
        if (high.kind != CmapToken::Kind::String) continue;
        CmapToken destination = tokens.next();
        if (destination.kind == CmapToken::Kind::End || is_keyword(destination, "endbfrange")) {
          break;
        }
        std::uint32_t first = code_of(low.text);
        std::uint32_t last = code_of(high.text);
        if (destination.kind == CmapToken::Kind::String) {
          if (last < first || last - first >= kMaxStringRangeCodes) continue;
          ByteSpan bytes = as_bytes(destination.text);
          bool ok = first == last
                        ? map.insert_single(budget, order, first, utf16be_text(bytes))
                        : map.insert_range(budget, order, first, last,
                                           utf16be_units(bytes.first(std::min<std::size_t>(
                                               bytes.size(), 2 * kMaxDestinationUnits))));
          if (!ok) stopped = true;
        } else if (destination.kind == CmapToken::Kind::ArrayStart) {
          std::uint64_t code = first;
          while (true) {
            CmapToken element = tokens.next();
            if (element.kind == CmapToken::Kind::End ||
                element.kind == CmapToken::Kind::ArrayEnd) {
              break;
            }
            if (element.kind == CmapToken::Kind::String && code <= last) {
              if (!map.insert_single(budget, order, static_cast<std::uint32_t>(code),
                                     utf16be_text(as_bytes(element.text)))) {
                stopped = true;
                break;
              }
            }
            ++code;
          }
        }
      }
    }
  }
  map.rebuild_indexes();
}

std::string identity_to_unicode_cmap() {
  std::vector<std::pair<unsigned, unsigned>> ranges{{0x0020, 0x007E}, {0x00A0, 0x00FF}};
  for (unsigned block = 0x0100; block <= 0xD700; block += 0x100) {
    ranges.push_back({block, block + 0xFF});
  }
  for (unsigned block = 0xE000; block <= 0xFE00; block += 0x100) {
    ranges.push_back({block, block + 0xFF});
  }
  ranges.push_back({0xFF00, 0xFFFF});
  std::string out = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  char line[48];
  for (std::size_t i = 0; i < ranges.size(); i += 100) {
    std::size_t n = std::min<std::size_t>(100, ranges.size() - i);
    out += std::to_string(n) + " beginbfrange\n";
    for (std::size_t j = i; j < i + n; ++j) {
      std::snprintf(line, sizeof line, "<%04X> <%04X> <%04X>\n", ranges[j].first,
                    ranges[j].second, ranges[j].first);
      out += line;
    }
    out += "endbfrange\n";
  }
  return out;
}

}  // namespace pdfdrell::fonts
