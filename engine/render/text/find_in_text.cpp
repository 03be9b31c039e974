// Find in a plain text: the page search's rules, with byte ranges for the
// engine's find and replace.
#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/search.h"

namespace pdfdrell::render {

std::vector<ByteRange> find_in_text(std::string_view text, std::string_view query,
                                    bool case_sensitive, bool whole_words,
                                    std::uint64_t max_results) {
  if (max_results == 0) return {};
  const SearchPattern pattern = prepare_search_query(query, case_sensitive);
  if (pattern.chars.empty()) return {};

  std::vector<SearchEntry> entries;
  std::vector<std::uint8_t> flags;
  std::vector<std::uint64_t> offsets{0};
  bool pending = false;
  std::uint64_t index = 0;
  std::size_t pos = 0;
  std::string one;
  while (pos < text.size()) {
    const auto ch = text_detail::decode_utf8_at(text, pos);
    pos += ch.size;
    // Each character on its own, so that every entry keeps its source.
    one.clear();
    text_detail::append_utf8(one, ch.cp);
    const std::string folded = normalize_for_search(one, case_sensitive);
    text_detail::for_each_char(folded, [&](char32_t c) {
      if (is_invisible_char(c)) {
        if (c == 0x200B) pending = true;
        return;
      }
      if (text_detail::is_white_space(c)) {
        c = U' ';
        if (!entries.empty() && entries.back().c == U' ') return;
      }
      entries.push_back({c, index});
      flags.push_back(c == U' ' ? 0 : (pending ? 1 : 0));
      pending = false;
    });
    // The offset table counts the input's own bytes, so an undecodable byte
    // still advances by one.
    offsets.push_back(offsets.back() + ch.size);
    ++index;
  }

  std::vector<ByteRange> out;
  for (const TextRange& r : match_pattern(entries, flags, pattern, whole_words, max_results))
    out.push_back({offsets[r.start], offsets[r.end]});
  return out;
}

}  // namespace pdfdrell::render
