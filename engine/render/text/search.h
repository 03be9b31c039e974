// The rules that page search and the engine's find and replace share: how a
// query and a text are folded, what counts as a word character, and the
// matcher over a prepared search text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/text/page_text.h"

namespace pdfdrell::render {

// Ligatures expanded; unless keep_case, case lowered (not fully folded): I, i,
// U+0130 and U+0131 become i, the three sigmas become σ, A to Z their small
// letters, and from U+00C0 up the full lower-case mapping.
std::string normalize_for_search(std::string_view text, bool keep_case);

// Part of a word for the whole-words rule. Letters of scripts written without
// spaces between words (Thai, CJK, kana ...) are not, so a word may end right
// before them.
bool is_word_char(char32_t c) noexcept;

// U+200B, U+200C, U+200D, U+00AD, U+2060 and U+FEFF.
constexpr bool is_invisible_char(char32_t c) noexcept {
  return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x00AD || c == 0x2060 || c == 0xFEFF;
}

// A query prepared for matching: folded, invisible characters dropped, white
// space collapsed to single spaces and trimmed, with its prefix table.
struct SearchPattern {
  std::vector<char32_t> chars;
  std::vector<std::uint64_t> prefix;  // Knuth-Morris-Pratt failure table
};
SearchPattern prepare_search_query(std::string_view query, bool case_sensitive);

// One character of a search text and the glyph or character it came from.
struct SearchEntry {
  char32_t c;
  std::uint64_t source;
};

// Non-overlapping occurrences of the pattern, scanning left to right, as
// ranges of the entries' sources (start, last source + 1). A set flag on an
// entry says a zero-width space stood before it: a word boundary for
// whole_words. Stops after max_count ranges.
std::vector<TextRange> match_pattern(std::span<const SearchEntry> entries,
                                      std::span<const std::uint8_t> flags,
                                      const SearchPattern& pattern, bool whole_words,
                                      std::uint64_t max_count);

// A byte range [start, end) of a plain text.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The page search's rules applied to a plain UTF-8 text: no line joins, no
// hyphen passes; matches as byte ranges on character boundaries, in order.
std::vector<ByteRange> find_in_text(std::string_view text, std::string_view query,
                                    bool case_sensitive, bool whole_words,
                                    std::uint64_t max_results);

}  // namespace pdfdrell::render
