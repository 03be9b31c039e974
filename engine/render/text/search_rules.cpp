// Query preparation, folding and matching shared by page search and find in
// a plain text.
#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/ligatures.h"
#include "engine/render/text/search.h"

namespace pdfdrell::render {

using text_detail::for_each_char;

std::string normalize_for_search(std::string_view text, bool keep_case) {
  std::string expanded = expand_ligatures(std::string(text));
  if (keep_case) return expanded;
  std::string out;
  out.reserve(expanded.size());
  for_each_char(expanded, [&](char32_t c) {
    if (c == 'I' || c == 'i' || c == 0x130 || c == 0x131) {
      out += 'i';
    } else if (c == 0x3A3 || c == 0x3C2 || c == 0x3C3) {
      text_detail::append_utf8(out, 0x3C3);
    } else if (c < 0xC0) {
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      text_detail::append_utf8(out, c);
    } else {
      text_detail::append_full_lower(out, c);
    }
  });
  return out;
}

namespace {

// Scripts written without spaces between words.
constexpr char32_t kUnspacedRanges[][2] = {
    {0x0E00, 0x0FFF},   {0x1000, 0x109F},   {0x1780, 0x17FF},   {0x2E80, 0x2FDF},
    {0x3005, 0x3007},   {0x3031, 0x3035},   {0x303B, 0x303C},   {0x3040, 0x30FF},
    {0x3100, 0x312F},   {0x31A0, 0x31BF},   {0x31F0, 0x31FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA9E0, 0xA9FF},   {0xAA60, 0xAA7F},   {0xF900, 0xFAFF},
    {0xFF66, 0xFF9F},   {0x1AFF0, 0x1B16F}, {0x20000, 0x3FFFF},
};

}  // namespace

bool is_word_char(char32_t c) noexcept {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c < 0xAA) return false;
  if (text_detail::is_numeric(c)) return true;
  if (!text_detail::is_alphabetic(c)) return false;
  for (const auto& r : kUnspacedRanges)
    if (c >= r[0] && c <= r[1]) return false;
  return true;
}

SearchPattern prepare_search_query(std::string_view query, bool case_sensitive) {
  const std::string q = normalize_for_search(query, case_sensitive);
  SearchPattern p;
  bool gap = false;
  for_each_char(q, [&](char32_t c) {
    if (is_invisible_char(c)) return;
    if (text_detail::is_white_space(c)) {
      gap = true;
      return;
    }
    if (gap && !p.chars.empty()) p.chars.push_back(U' ');
    gap = false;
    p.chars.push_back(c);
  });
  p.prefix.assign(p.chars.size(), 0);
  std::uint64_t k = 0;
  for (std::size_t i = 1; i < p.chars.size(); ++i) {
    while (k > 0 && p.chars[i] != p.chars[k]) k = p.prefix[k - 1];
    if (p.chars[i] == p.chars[k]) ++k;
    p.prefix[i] = k;
  }
  return p;
}

std::vector<TextRange> match_pattern(std::span<const SearchEntry> entries,
                                      std::span<const std::uint8_t> flags,
                                      const SearchPattern& pattern, bool whole_words,
                                      std::uint64_t max_count) {
  std::vector<TextRange> out;
  const std::size_t n = entries.size();
  const std::size_t m = pattern.chars.size();
  if (m == 0 || m > n || max_count == 0) return out;
  const auto flagged = [&](std::size_t i) { return i < flags.size() && flags[i] != 0; };
  std::size_t k = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const char32_t c = entries[j].c;
    while (k > 0 && pattern.chars[k] != c) k = pattern.prefix[k - 1];
    k = pattern.chars[k] == c ? k + 1 : 0;
    if (k != m) continue;
    const std::size_t s = j + 1 - m;
    const std::size_t e = j + 1;
    if (whole_words) {
      const bool touches_before = s > 0 && !flagged(s) && is_word_char(entries[s - 1].c);
      const bool touches_after = e < n && !flagged(e) && is_word_char(entries[e].c);
      if (touches_before || touches_after) {
        k = pattern.prefix[m - 1];
        continue;
      }
    }
    out.push_back({entries[s].source, entries[e - 1].source + 1});
    k = 0;
    if (out.size() >= max_count) break;
  }
  return out;
}

}  // namespace pdfdrell::render
