// Column selection: the glyphs inside a rectangle, whatever their reading
// order, read back as rows and tab-separated cells.
#include <algorithm>
#include <cmath>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/page_text.h"

namespace pdfdrell::render {

using text_detail::max_nan;
using text_detail::min_nan;
using text_detail::total_order_key;

namespace {

TextRect unite(const TextRect& a, const TextRect& b) {
  return {min_nan(a.x0, b.x0), min_nan(a.y0, b.y0), max_nan(a.x1, b.x1), max_nan(a.y1, b.y1)};
}

bool has_rtl_char(std::string_view text) {
  bool found = false;
  text_detail::for_each_char(text, [&](char32_t c) {
    found = text_detail::is_rtl_char(c);
    return !found;
  });
  return found;
}

}  // namespace

std::vector<std::uint64_t> PageText::glyphs_in_rect(const TextRect& r) const {
  // fmin and fmax give the other value for both ends when one is NaN.
  const float left = min_nan(r.x0, r.x1);
  const float right = max_nan(r.x0, r.x1);
  const float top = min_nan(r.y0, r.y1);
  const float bottom = max_nan(r.y0, r.y1);
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < glyphs.size(); ++i) {
    const TextRect& b = glyphs[i].bbox;
    const float cx = (b.x0 + b.x1) / 2;
    const float cy = (b.y0 + b.y1) / 2;
    if (left <= cx && cx <= right && top <= cy && cy <= bottom) out.push_back(i);
  }
  return out;
}

std::vector<TextRect> PageText::glyph_rects(std::span<const std::uint64_t> indices) const {
  struct Run {
    std::uint64_t last;
    std::uint32_t line;
    TextRect rect;
  };
  std::vector<Run> runs;
  for (const std::uint64_t i : indices) {
    if (i >= glyphs.size() || i >= lines.size()) break;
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

std::string PageText::glyphs_text(std::span<const std::uint64_t> indices) const {
  std::string out;
  bool first = true;
  std::uint64_t previous = 0;
  for (const std::uint64_t i : indices) {
    if (i >= glyphs.size()) continue;
    if (!first) {
      const bool flagged = i < space_before.size() && space_before[i] != 0;
      if (i != previous + 1 || flagged) out += ' ';
    }
    out += glyphs[i].text;
    previous = i;
    first = false;
  }
  return out;
}

std::string PageText::column_text(std::span<const std::uint64_t> indices) const {
  struct Piece {
    std::vector<std::uint64_t> glyphs;
    std::uint32_t line;
    TextRect rect;
  };
  std::vector<Piece> pieces;
  std::optional<std::uint64_t> prev;
  for (const std::uint64_t i : indices) {
    if (i >= glyphs.size() || i >= lines.size()) continue;
    const TextRect& b = glyphs[i].bbox;
    bool fresh = pieces.empty() || lines[i] != pieces.back().line;
    if (!fresh && prev) {
      const TextRect& p = glyphs[*prev].bbox;
      const float height = max_nan(p.y1 - p.y0, b.y1 - b.y0);
      fresh = b.x0 - p.x1 >= 3 * height;
    }
    if (fresh) {
      pieces.push_back({{i}, lines[i], b});
    } else {
      pieces.back().glyphs.push_back(i);
      pieces.back().rect = unite(pieces.back().rect, b);
    }
    prev = i;
  }

  const auto join = [](const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k != 0) out += sep;
      out += parts[k];
    }
    return out;
  };

  // Text turned on its side has no rows to speak of: the pieces as built.
  const bool rotated = std::any_of(indices.begin(), indices.end(), [&](std::uint64_t i) {
    return i < glyphs.size() && std::fabs(glyphs[i].direction.y) > 0.15f;
  });
  if (rotated) {
    std::vector<std::string> texts;
    for (const Piece& p : pieces) texts.push_back(glyphs_text(p.glyphs));
    return join(texts, "\n");
  }

  std::vector<std::size_t> order(pieces.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  const auto centre = [&](std::size_t k) { return (pieces[k].rect.y0 + pieces[k].rect.y1) / 2; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return total_order_key(centre(a)) < total_order_key(centre(b));
  });

  struct Row {
    float top, bottom;
    std::vector<std::size_t> pieces;
  };
  std::vector<Row> rows;
  for (const std::size_t k : order) {
    const float c = centre(k);
    if (!rows.empty() && rows.back().top <= c && c <= rows.back().bottom) {
      rows.back().pieces.push_back(k);
    } else {
      rows.push_back({pieces[k].rect.y0, pieces[k].rect.y1, {k}});
    }
  }

  std::vector<std::string> row_texts;
  for (Row& row : rows) {
    const bool rtl = std::all_of(row.pieces.begin(), row.pieces.end(), [&](std::size_t k) {
      return std::any_of(pieces[k].glyphs.begin(), pieces[k].glyphs.end(),
                         [&](std::uint64_t i) { return has_rtl_char(glyphs[i].text); });
    });
    std::stable_sort(row.pieces.begin(), row.pieces.end(), [&](std::size_t a, std::size_t b) {
      const std::int32_t ka = total_order_key(pieces[a].rect.x0);
      const std::int32_t kb = total_order_key(pieces[b].rect.x0);
      return rtl ? ka > kb : ka < kb;
    });
    std::vector<std::string> cells;
    for (const std::size_t k : row.pieces) cells.push_back(glyphs_text(pieces[k].glyphs));
    row_texts.push_back(join(cells, "\t"));
  }
  return join(row_texts, "\n");
}

}  // namespace pdfdrell::render
