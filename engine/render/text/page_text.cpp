#include "engine/render/text/page_text.h"

#include <limits>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/unicode.h"

namespace pdfdrell::render {

using text_detail::max_nan;
using text_detail::min_nan;
using text_detail::total_order_key;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
    return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

TextRect unite(const TextRect& a, const TextRect& b) {
  return {min_nan(a.x0, b.x0), min_nan(a.y0, b.y0), max_nan(a.x1, b.x1), max_nan(a.y1, b.y1)};
}

TextPoint quad_centre(const PageGlyph& g) {
  return {(g.quad[0].x + g.quad[1].x + g.quad[2].x + g.quad[3].x) / 4,
          (g.quad[0].y + g.quad[1].y + g.quad[2].y + g.quad[3].y) / 4};
}

float squared_distance(TextPoint a, float x, float y) {
  const float dx = a.x - x;
  const float dy = a.y - y;
  return dx * dx + dy * dy;
}

bool quad_contains(const PageGlyph& g, float x, float y) {
  bool negative = false;
  bool positive = false;
  for (std::size_t k = 0; k < 4; ++k) {
    const TextPoint a = g.quad[k];
    const TextPoint b = g.quad[(k + 1) % 4];
    const float c = (y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y);
    if (std::isnan(c)) return false;
    if (c < 0) negative = true;
    if (c > 0) positive = true;
  }
  return negative != positive;
}

}  // namespace

std::uint64_t PageText::storage_bytes() const noexcept {
  std::uint64_t n = 80;
  n = saturating_add(n, saturating_mul(glyphs.size(), 80));
  n = saturating_add(n, saturating_mul(lines.size(), 4));
  n = saturating_add(n, space_before.size());
  for (const PageGlyph& g : glyphs) n = saturating_add(n, g.text.size());
  return n;
}

std::string PageText::text_range(std::uint64_t start, std::uint64_t end) const {
  std::string out;
  const std::uint64_t n = glyphs.size();
  for (std::uint64_t i = start; i < end && i < n; ++i) {
    if (i != start) {
      // A missing line number reads as no change of line, a missing flag as no space.
      const bool same_line = i >= lines.size() || lines[i] == lines[i - 1];
      if (!same_line) {
        out += '\n';
      } else if (i < space_before.size() && space_before[i] != 0) {
        out += ' ';
      }
    }
    out += glyphs[i].text;
  }
  return out;
}

std::vector<TextRect> PageText::range_rects(std::uint64_t start, std::uint64_t end) const {
  struct Run {
    std::uint64_t last;
    std::uint32_t line;
    TextRect rect;
  };
  std::vector<Run> runs;
  const std::uint64_t n = glyphs.size();
  for (std::uint64_t i = start; i < end && i < n && i < lines.size(); ++i) {
    if (!runs.empty() && runs.back().line == lines[i] && runs.back().last + 1 == i) {
      runs.back().last = i;
      runs.back().rect = unite(runs.back().rect, glyphs[i].bbox);
    } else {
      runs.push_back({i, lines[i], glyphs[i].bbox});
    }
  }
  std::vector<TextRect> out;
  out.reserve(runs.size());
  for (const Run& r : runs) out.push_back(r.rect);
  return out;
}

std::optional<std::uint64_t> PageText::glyph_at(float x, float y) const {
  for (std::uint64_t i = 0; i < glyphs.size(); ++i) {
    const TextRect& b = glyphs[i].bbox;
    if (b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1) return i;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> PageText::nearest_glyph(float x, float y) const {
  if (glyphs.empty()) return std::nullopt;
  if (glyphs.size() == 1) return 0;
  std::optional<std::uint64_t> best;
  std::int32_t best_distance = 0;
  for (std::uint64_t i = 0; i < glyphs.size(); ++i) {
    if (!quad_contains(glyphs[i], x, y)) continue;
    const std::int32_t d = total_order_key(squared_distance(quad_centre(glyphs[i]), x, y));
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  if (best) return best;
  std::int32_t best_score = 0;
  for (std::uint64_t i = 0; i < glyphs.size(); ++i) {
    const TextRect& b = glyphs[i].bbox;
    const float dx = x < b.x0 ? b.x0 - x : (x > b.x1 ? x - b.x1 : 0.0f);
    const float dy = y < b.y0 ? b.y0 - y : (y > b.y1 ? y - b.y1 : 0.0f);
    const std::int32_t score = total_order_key(dx + 3 * dy);
    const std::int32_t d = total_order_key(squared_distance(quad_centre(glyphs[i]), x, y));
    if (!best || score < best_score || (score == best_score && d < best_distance)) {
      best = i;
      best_score = score;
      best_distance = d;
    }
  }
  return best;
}

std::optional<GlyphWord> PageText::word_at(std::uint64_t i) const {
  const std::uint64_t n = glyphs.size();
  if (i >= n) return std::nullopt;
  // A line number past the end of the list is absent; two absent ones are equal.
  const auto same_line = [&](std::uint64_t a, std::uint64_t b) {
    const bool has_a = a < lines.size();
    const bool has_b = b < lines.size();
    if (has_a != has_b) return false;
    return !has_a || lines[a] == lines[b];
  };
  std::uint64_t first = i;
  while (first > 0 && first < space_before.size() && space_before[first] == 0 &&
         same_line(first - 1, first) && !text_detail::is_blank(glyphs[first - 1].text))
    --first;
  std::uint64_t last = i;
  while (last + 1 < space_before.size() && space_before[last + 1] == 0 &&
         same_line(last, last + 1) && last + 1 < n &&
         !text_detail::is_blank(glyphs[last + 1].text))
    ++last;
  return GlyphWord{first, last};
}

int PageText::visible_glyph_on_line(std::uint64_t i, std::uint64_t r) const {
  if (i >= lines.size() || r >= lines.size() || lines[i] != lines[r]) return 0;
  if (i >= glyphs.size()) return 2;
  bool visible = false;
  text_detail::for_each_char(glyphs[i].text, [&](char32_t c) {
    const bool invisible = c == 0x200B || c == 0x200C || c == 0x200D || c == 0x00AD ||
                           c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) ||
                           (c >= 0xE0100 && c <= 0xE01EF);
    if (!invisible) visible = true;
    return !visible;
  });
  return visible ? 1 : 2;
}

}  // namespace pdfdrell::render
