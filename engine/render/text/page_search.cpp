// Page search: a search text built from the glyphs for each query, with line
// joins, hyphenation passes and CJK wraps, matched once per pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/page_text.h"
#include "engine/render/text/search.h"

namespace pdfdrell::render {

using text_detail::decode_utf8_at;
using text_detail::for_each_char;

namespace {

// CJK characters for the line-join rule.
constexpr char32_t kCjkRanges[][2] = {
    {0x2E80, 0x2FFF},   {0x3001, 0x303E},   {0x3041, 0x30FF},   {0x3105, 0x312F},
    {0x3190, 0x31FF},   {0x3200, 0x4DBF},   {0x4E00, 0x9FFF},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},
    {0xFF3B, 0xFF40},   {0xFF5B, 0xFF60},   {0xFF61, 0xFF9F},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x16FFF}, {0x1AFF0, 0x1B2FF}, {0x20000, 0x3FFFD},
};

bool is_join_cjk(char32_t c) {
  // Parenthesised and circled Hangul are not.
  if ((c >= 0x3200 && c <= 0x321E) || (c >= 0x3260 && c <= 0x327E)) return false;
  for (const auto& r : kCjkRanges)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

bool is_variation_selector(char32_t c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool is_letter(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return c >= 0xAA && text_detail::is_alphabetic(c);
}

// The visible characters of a normalised glyph text, with their byte offsets.
struct VisibleChars {
  std::optional<char32_t> first;
  std::optional<char32_t> last;
  std::optional<char32_t> before_last;
  std::size_t last_offset = 0;
};

VisibleChars visible_chars(std::string_view s) {
  VisibleChars v;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto ch = decode_utf8_at(s, pos);
    if (!is_invisible_char(ch.cp)) {
      if (!v.first) v.first = ch.cp;
      v.before_last = v.last;
      v.last = ch.cp;
      v.last_offset = pos;
    }
    pos += ch.size;
  }
  return v;
}

class SearchTextBuilder {
 public:
  SearchTextBuilder(const PageText& page, const std::vector<std::string>& normalized,
                    const std::vector<std::uint8_t>& hyphen)
      : page_(page), norm_(normalized), hyphen_(hyphen) {}

  void build(int pass, std::vector<SearchEntry>& entries, std::vector<std::uint8_t>& flags) {
    entries.clear();
    flags.clear();
    last_.reset();
    pending_ = false;
    const std::size_t n = page_.glyphs.size();
    for (std::size_t g = 0; g < n; ++g) {
      bool want_space = false;
      if (g >= 1 && g < page_.lines.size() && page_.lines[g - 1] != page_.lines[g]) {
        const bool joined = line_joined(g);
        want_space = !joined && !(pass != 0 && hyphen_[g - 1]);
      }
      if (g >= 1 && g < page_.space_before.size() && page_.space_before[g] != 0)
        want_space = true;
      if (want_space && !entries.empty() && entries.back().c != U' ') {
        entries.push_back({U' ', g});
        flags.push_back(0);
        pending_ = false;
        last_ = U' ';
      }
      const std::string& text = norm_[g];
      std::optional<std::size_t> skip;
      if (pass == 1 && hyphen_[g]) skip = visible_chars(text).last_offset;
      std::size_t pos = 0;
      while (pos < text.size()) {
        const std::size_t at = pos;
        const auto ch = decode_utf8_at(text, pos);
        pos += ch.size;
        if (skip && *skip == at) continue;
        char32_t c = ch.cp;
        if (is_invisible_char(c)) {
          if (c == 0x200B) pending_ = true;
          continue;
        }
        if (text_detail::is_white_space(c)) {
          c = U' ';
          if (!entries.empty() && entries.back().c == U' ') continue;
        }
        entries.push_back({c, g});
        flags.push_back(c == U' ' ? 0 : (pending_ ? 1 : 0));
        pending_ = false;
        if (!is_variation_selector(c)) last_ = c;
      }
    }
  }

 private:
  bool same_line_as(std::size_t j, std::uint32_t line) const {
    return j < page_.lines.size() && page_.lines[j] == line;
  }

  // Whether the line break before glyph g joins the two lines without a space.
  bool line_joined(std::size_t g) const {
    const std::uint32_t prev_line = page_.lines[g - 1];
    const std::uint32_t line = page_.lines[g];
    bool soft = false;
    for (std::size_t j = g; j-- > 0 && same_line_as(j, prev_line);) {
      std::optional<char32_t> last;
      for_each_char(page_.glyphs[j].text, [&](char32_t c) {
        if (c != 0x200B && c != 0x200C && c != 0x200D && c != 0x2060 && c != 0xFEFF) last = c;
      });
      if (last) {
        soft = *last == 0x00AD;
        break;
      }
    }
    if (!last_ || !is_join_cjk(*last_)) return soft;
    std::optional<char32_t> first;
    for (std::size_t j = g; j < page_.glyphs.size() && same_line_as(j, line) && !first; ++j) {
      for_each_char(page_.glyphs[j].text, [&](char32_t c) {
        if (!is_invisible_char(c)) first = c;
        return !first;
      });
    }
    if (!first || !is_join_cjk(*first)) return soft;
    return soft || continues_line(g);
  }

  // A CJK line wrapped directly below the previous one continues it.
  bool continues_line(std::size_t g) const {
    std::size_t br = g - 1;
    for (std::size_t j = g; j-- > 0;) {
      const int v = page_.visible_glyph_on_line(j, g - 1);
      if (v == 0) break;
      if (v == 1) {
        br = j;
        break;
      }
    }
    std::size_t al = g;
    const std::uint32_t line = page_.lines[g];
    for (std::size_t j = g; j < page_.glyphs.size() && same_line_as(j, line); ++j) {
      bool found = false;
      for_each_char(page_.glyphs[j].text, [&](char32_t c) {
        found = !is_invisible_char(c) && !is_variation_selector(c);
        return !found;
      });
      if (found) {
        al = j;
        break;
      }
    }
    const PageGlyph& b = page_.glyphs[br];
    const PageGlyph& a = page_.glyphs[al];
    if (!(a.direction.x * b.direction.x + a.direction.y * b.direction.y > 0.99f)) return false;
    const float h = std::hypot(b.quad[0].x - b.quad[3].x, b.quad[0].y - b.quad[3].y);
    const auto centre = [](const PageGlyph& q) {
      return TextPoint{(q.quad[0].x + q.quad[1].x + q.quad[2].x + q.quad[3].x) / 4,
                       (q.quad[0].y + q.quad[1].y + q.quad[2].y + q.quad[3].y) / 4};
    };
    const TextPoint ca = centre(a);
    const TextPoint cb = centre(b);
    const float dx = ca.x - cb.x;
    const float dy = ca.y - cb.y;
    const float along = dx * b.direction.x + dy * b.direction.y;
    const float across = dy * b.direction.x - dx * b.direction.y;
    return along < 0.5f * h && 0.5f * h < across && across <= 3 * h;
  }

  const PageText& page_;
  const std::vector<std::string>& norm_;
  const std::vector<std::uint8_t>& hyphen_;
  std::optional<char32_t> last_;
  bool pending_ = false;
};

}  // namespace

std::vector<TextRange> PageText::search(std::string_view query, bool case_sensitive,
                                         bool whole_words, std::uint64_t max_results) const {
  if (max_results == 0) return {};
  const SearchPattern pattern = prepare_search_query(query, case_sensitive);
  if (pattern.chars.empty()) return {};

  const std::size_t n = glyphs.size();
  std::vector<std::string> norm(n);
  for (std::size_t g = 0; g < n; ++g) norm[g] = normalize_for_search(glyphs[g].text, case_sensitive);

  // A missing line number reads as no line break.
  const auto breaks_between = [&](std::size_t a, std::size_t b) {
    return a < lines.size() && b < lines.size() && lines[a] != lines[b];
  };
  std::vector<std::uint8_t> hyphen(n, 0);
  bool any_hyphen = false;
  std::vector<VisibleChars> vis(n);
  for (std::size_t g = 0; g < n; ++g) vis[g] = visible_chars(norm[g]);
  for (std::size_t g = 0; g + 1 < n; ++g) {
    const VisibleChars& v = vis[g];
    if (!v.last || (*v.last != U'-' && *v.last != 0x2010)) continue;
    if (v.before_last) {
      if (!is_letter(*v.before_last)) continue;
    } else {
      const bool flagged = g < space_before.size() && space_before[g] != 0;
      if (flagged || g == 0 || breaks_between(g - 1, g) || !vis[g - 1].last ||
          !is_letter(*vis[g - 1].last))
        continue;
    }
    if (!breaks_between(g, g + 1) || !vis[g + 1].first || !is_letter(*vis[g + 1].first)) continue;
    hyphen[g] = 1;
    any_hyphen = true;
  }

  SearchTextBuilder builder(*this, norm, hyphen);
  std::vector<SearchEntry> entries;
  std::vector<std::uint8_t> flags;
  if (!any_hyphen) {
    builder.build(0, entries, flags);
    return match_pattern(entries, flags, pattern, whole_words, max_results);
  }

  struct Record {
    TextRange range;
    int pass;
  };
  std::vector<Record> records;
  for (int pass = 0; pass < 3; ++pass) {
    builder.build(pass, entries, flags);
    for (const TextRange& r : match_pattern(entries, flags, pattern, whole_words, max_results))
      records.push_back({r, pass});
  }
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (a.range.start != b.range.start) return a.range.start < b.range.start;
    return a.range.end > b.range.end;
  });
  std::array<std::uint64_t, 3> best{};
  std::vector<TextRange> out;
  for (const Record& r : records) {
    bool blocked = false;
    for (int q = 0; q < 3; ++q)
      if (q != r.pass && r.range.start < best[q]) blocked = true;
    if (blocked) continue;
    best[r.pass] = std::max(best[r.pass], r.range.end);
    out.push_back(r.range);
    if (out.size() >= max_results) break;
  }
  return out;
}

}  // namespace pdfdrell::render
