// First stage of the reading order: glyphs drawn twice are dropped, combining
// marks find their base, and glyphs are built into lines in content order.
#include <algorithm>
#include <cmath>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"
#include "engine/render/text/detail/unicode.h"

namespace pdfdrell::render::text_detail {
namespace {

bool is_space_cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3134F);
}

bool is_complex_script(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0900 && c <= 0x0DFF) ||
         (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) ||
         (c >= 0x1780 && c <= 0x17FF);
}

}  // namespace

GlyphInfo glyph_info(std::string_view text, const TextRect& box) {
  GlyphInfo g;
  g.x0 = box.x0;
  g.y0 = box.y0;
  g.x1 = box.x1;
  g.y1 = box.y1;
  g.h = text_detail::max_nan(g.y1 - g.y0, 0.1f);
  g.text = text;
  g.empty = g.text.empty();
  g.all_nsm = !g.empty;
  bool first = true;
  bool white = false;
  for_each_char(g.text, [&](char32_t c) {
    const bool nsm = is_nsm(c);
    white = is_white_space(c);
    if (!nsm) g.all_nsm = false;
    if (is_rtl_char(c)) g.has_rtl = true;
    if (!white) g.blank = false;
    if (first) g.first_white = white;
    first = false;
    if (is_space_cjk(c)) g.has_cjk = true;
    if (is_complex_script(c)) g.has_complex = true;
    if (white || is_alphabetic(c) || is_numeric(c)) g.has_word_stuff = true;
  });
  g.last_white = !g.empty && white;
  return g;
}

bool is_script_of(const Item& a, const Item& b) noexcept {
  const float ha = a.h, hb = b.h;
  const float wa = a.width(), wb = b.width();
  if (!(ha >= 0.45f * hb) || !(wa < 3 * hb) || !(ha < 0.9f * hb || (ha <= hb && wb > wa)))
    return false;
  const float ca = a.centre(), cb = b.centre();
  if (ca < cb) {
    const float rise = cb - ca;
    return 0.12f * hb <= rise && rise < 0.7f * hb && b.y1 - a.y1 >= 0.15f * hb &&
           a.y1 > b.y0 + 0.25f * hb;
  }
  const float drop = ca - cb;
  return 0.12f * hb <= drop && drop < 0.5f * hb && b.y1 < a.y1 && b.y1 > a.y0 + 0.5f * ha &&
         a.y0 >= b.y0 - 0.2f * ha;
}

bool is_combining_mark_of(const GlyphInfo& prev, const GlyphInfo& cur) noexcept {
  if (!cur.all_nsm || cur.has_rtl) return false;
  if (prev.blank || prev.has_rtl) return false;
  const float t = 0.3f * text_detail::max_nan(cur.h, 0.1f);
  return cur.x0 >= prev.x0 - t && cur.x0 <= prev.x1 + t;
}

void TextLine::add_glyph_box(const Item& box, float s) noexcept {
  if (s > 1.15f * height || is_script_of(item(), box)) {
    y0 = box.y0;
    y1 = box.y1;
  } else if (!(height > 1.15f * s || is_script_of(box, item()))) {
    y0 = text_detail::min_nan(y0, box.y0);
    y1 = text_detail::max_nan(y1, box.y1);
  }
  // fmin and fmax pass over a NaN on the glyph's side.
  x0 = text_detail::min_nan(x0, box.x0);
  x1 = text_detail::max_nan(x1, box.x1);
  height = text_detail::max_nan(height, s);
}

void TextLine::absorb(TextLine&& other) {
  add_glyph_box(other.item(), other.height);
  extra.push_back({other.first, other.end});
  extra.insert(extra.end(), other.extra.begin(), other.extra.end());
}

OrderContext keep_distinct_glyphs(std::span<const std::string_view> texts,
                                  std::span<const TextRect> boxes) {
  OrderContext ctx;
  const std::size_t n = std::min(texts.size(), boxes.size());
  std::vector<GlyphInfo> infos;
  infos.reserve(n);
  for (std::size_t i = 0; i < n; ++i) infos.push_back(glyph_info(texts[i], boxes[i]));
  std::vector<std::uint8_t> removed(n, 0);
  for (std::size_t i = 1; i < n; ++i) {
    const GlyphInfo& g = infos[i];
    const float h = 0.2f * g.h;
    const float w = g.width();
    const float tolerance = w > 0 ? text_detail::min_nan(0.5f * w, h) : h;
    for (std::size_t back = 1; back <= 4 && back <= i; ++back) {
      const std::size_t j = i - back;
      if (removed[j]) continue;
      const GlyphInfo& p = infos[j];
      if (p.text == g.text && std::fabs(p.x0 - g.x0) < tolerance && std::fabs(p.y0 - g.y0) < h) {
        removed[i] = 1;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (removed[i]) continue;
    ctx.kept.push_back(i);
    ctx.info.push_back(infos[i]);
  }
  ctx.base.resize(ctx.kept.size());
  for (std::size_t k = 0; k < ctx.base.size(); ++k) ctx.base[k] = k;
  return ctx;
}

std::vector<TextLine> build_lines(OrderContext& ctx) {
  std::vector<TextLine> lines;
  std::vector<float> extents;  // per line: how far its glyphs reach from its first glyph
  const std::vector<GlyphInfo>& info = ctx.info;
  const std::size_t count = info.size();

  const auto start_line = [&](std::size_t c) {
    const GlyphInfo& g = info[c];
    TextLine line;
    line.first = c;
    line.end = c + 1;
    line.x0 = g.x0, line.y0 = g.y0, line.x1 = g.x1, line.y1 = g.y1;
    line.height = g.h;
    lines.push_back(std::move(line));
    extents.push_back(0);
  };

  // The whole line drawn a second time from its start.
  const auto restarts = [&](const TextLine& line, float extent, std::size_t c) {
    const std::size_t f = line.first;
    if (!std::isfinite(extent) || !(extent > info[f].h) || c + 2 >= count) return false;
    for (std::size_t k = 0; k < 3; ++k) {
      const GlyphInfo& a = info[c + k];
      const GlyphInfo& b = info[f + k];
      const float t = 0.2f * a.h;
      if (a.text != b.text || !(std::fabs(a.x0 - b.x0) < t) || !(std::fabs(a.y0 - b.y0) < t))
        return false;
    }
    return true;
  };

  for (std::size_t c = 0; c < count; ++c) {
    if (lines.empty()) {
      start_line(c);
      continue;
    }
    TextLine& line = lines.back();
    const GlyphInfo& cur = info[c];
    const std::size_t g = line.end - 1;
    const std::size_t p = ctx.base[g];
    const GlyphInfo& base = info[p];
    const float s = cur.h;
    const float m = text_detail::min_nan(s, base.h);
    const float e = text_detail::min_nan(line.height, s);
    const float gap = cur.x0 - base.x1;
    const float dc = std::fabs(cur.centre() - base.centre());

    enum { Join, LeftBound, NewLine } step = NewLine;
    if ((is_combining_mark_of(info[g], cur) || (p != g && is_combining_mark_of(base, cur))) &&
        base.h > dc) {
      step = Join;
    } else {
      const float k = std::fabs(gap) < m ? text_detail::max_nan(s, base.h) : m;
      if (gap < 3 * m && dc < 0.5f * k) {
        step = LeftBound;
      } else {
        const bool near = std::fabs(cur.centre() - line.centre()) < 0.3f * e &&
                          std::fabs(line.height / s - 1) < 0.35f && gap < 3 * e;
        if (gap >= 1.2f * line.height) {
          step = near ? LeftBound : NewLine;
        } else if (gap < 1.2f * line.height) {
          const bool fits = is_script_of(item_of(cur), line.item()) || near ||
                            is_script_of(line.item(), item_of(cur));
          step = fits ? LeftBound : NewLine;
        }
      }
    }
    if (step == LeftBound) step = cur.x0 > base.x0 - 2 * e ? Join : NewLine;
    if (step == Join && restarts(line, extents.back(), c)) step = NewLine;
    if (step == NewLine) {
      start_line(c);
      continue;
    }
    if (is_combining_mark_of(info[c - 1], cur)) {
      ctx.base[c] = ctx.base[c - 1];
    } else if (ctx.base[c - 1] != c - 1 && is_combining_mark_of(info[ctx.base[c - 1]], cur)) {
      ctx.base[c] = ctx.base[c - 1];
    }
    line.end = c + 1;
    line.add_glyph_box(item_of(cur), s);
    const float fx = info[line.first].x0;
    extents.back() = text_detail::max_nan(extents.back(), text_detail::max_nan(std::fabs(cur.x0 - fx), std::fabs(cur.x1 - fx)));
  }
  return lines;
}

}  // namespace pdfdrell::render::text_detail
