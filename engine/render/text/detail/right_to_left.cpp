// Lines with right-to-left text: a space glyph that the x order put inside a
// word goes back to where the content drew it, and the visual order becomes
// logical order by a reduced bidirectional algorithm (numbers, neutrals,
// implicit levels and reversal; no embeddings, isolates or mirroring).
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"
#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/reading_order.h"

namespace pdfdrell::render {

int text_direction_class(std::string_view text) noexcept {
  using text_detail::is_alphabetic;
  bool ltr = false, other = false;
  text_detail::for_each_char(text, [&](char32_t c) {
    if (text_detail::is_nsm(c)) return;
    const bool ascii_letter = c < 0x80 && (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    const bool letter = ascii_letter || (c > 0xA9 && is_alphabetic(c));
    if (letter && !text_detail::is_rtl_char(c)) ltr = true;
    if (ascii_letter || (c >= '0' && c <= '9') || (c > 0xA9 && is_alphabetic(c)) ||
        (c > 0xB1 && text_detail::is_numeric(c)))
      other = true;
  });
  if (ltr) return 0;
  return other ? 1 : 2;
}

}  // namespace pdfdrell::render

namespace pdfdrell::render::text_detail {
namespace {

bool is_letter(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return is_alphabetic(c);
}

// Whether the letters of the line are mostly right-to-left.
bool rtl_majority(const OrderContext& ctx, const std::vector<std::size_t>& order) {
  std::uint64_t rtl = 0, ltr = 0;
  for (const std::size_t k : order) {
    for_each_char(ctx.info[k].text, [&](char32_t c) {
      if (is_nsm(c)) return;
      if (is_rtl_char(c)) {
        if (is_alphabetic(c) && rtl < UINT64_MAX) ++rtl;
      } else if ((c < 0x80 && is_letter(c)) || (c >= 0xAA && is_alphabetic(c))) {
        if (ltr < UINT64_MAX) ++ltr;
      }
    });
  }
  return ltr < rtl;
}

bool only_white(std::string_view text) { return !text.empty() && is_blank(text); }

bool only_nsm(std::string_view text) {
  bool all = !text.empty();
  for_each_char(text, [&](char32_t c) {
    all = is_nsm(c);
    return all;
  });
  return all;
}

enum Bidi : std::uint8_t { L = 0, R = 1, EN = 2, N = 3 };

Bidi glyph_class(std::string_view text) {
  bool r = false, en = false, letter = false;
  for_each_char(text, [&](char32_t c) {
    if (is_rtl_char(c) && !is_numeric(c)) r = true;
    if ((c >= '0' && c <= '9') || (c > 0xB1 && is_numeric(c))) en = true;
    if (is_letter(c)) letter = true;
  });
  if (r) return R;
  if (en) return EN;
  if (only_nsm(text) || text.empty()) return N;
  return letter ? L : N;
}

bool is_separator(std::string_view t) {
  return t == "+" || t == "," || t == "-" || t == "." || t == "/" || t == ":" ||
         t == "\xD9\xAB" || t == "\xD9\xAC";  // U+066B, U+066C
}

bool is_terminator(std::string_view t) {
  if (t.empty()) return false;
  bool all = true;
  for_each_char(t, [&](char32_t c) {
    all = c == '#' || c == '$' || c == '%' || (c >= 0xA2 && c <= 0xA5) || c == 0xB0 ||
          c == 0x66A || c == 0x2030 || (c >= 0x20A0 && c <= 0x20CF);
    return all;
  });
  return all;
}

}  // namespace

bool line_has_rtl(const OrderContext& ctx, const std::vector<std::size_t>& order) {
  return std::any_of(order.begin(), order.end(), [&](std::size_t k) { return ctx.info[k].has_rtl; });
}

void fix_rtl_spaces(const OrderContext& ctx, std::vector<std::size_t>& order) {
  const auto& info = ctx.info;
  const std::size_t n = order.size();
  const int majority = rtl_majority(ctx, order) ? 1 : 0;
  // The nearest direction that is not neutral among up to 8 positions from
  // `from` stepping by `step`; the line's majority where positions run out.
  const auto nearest = [&](std::ptrdiff_t from, std::ptrdiff_t step) {
    for (int k = 0; k < 8; ++k, from += step) {
      if (from < 0 || from >= static_cast<std::ptrdiff_t>(n)) return majority;
      const int d = text_direction_class(info[order[static_cast<std::size_t>(from)]].text);
      if (d != 2) return d;
    }
    return 0;
  };
  for (std::size_t p = 1; p < n; ++p) {
    const std::size_t w = order[p];
    if (!only_white(info[w].text)) continue;
    std::optional<std::size_t> next;
    for (std::size_t k = w + 1; k <= w + 9 && k < info.size(); ++k) {
      if (info[k].empty || !only_nsm(info[k].text)) {
        next = k;
        break;
      }
    }
    if (!next) continue;
    const auto in_run = [&](std::size_t k) { return k > w && k <= *next; };
    std::size_t lo = p, hi = p;
    while (lo > 0 && p - lo < 9 && in_run(order[lo - 1])) --lo;
    while (hi + 1 < n && hi - p < 9 && in_run(order[hi + 1])) ++hi;
    bool contains_next = false;
    for (std::size_t k = lo; k <= hi; ++k) contains_next = contains_next || order[k] == *next;
    if (!contains_next) continue;
    const GlyphInfo& gn = info[*next];
    bool strong = false;
    for_each_char(gn.text, [&](char32_t c) {
      strong = (is_alphabetic(c) || (c >= '0' && c <= '9') || is_numeric(c)) && !is_rtl_char(c);
      return !strong;
    });
    if (strong || only_white(gn.text)) continue;
    const GlyphInfo& gw = info[w];
    const float ww = gw.width();
    if (!(gw.x0 >= gn.x0) || !(ww > 0) || !(text_detail::min_nan(gw.x1, gn.x1) - gw.x0 >= 0.5f * ww)) continue;
    if (lo != 0 && !(gw.x0 >= info[order[lo - 1]].x1)) continue;
    const int d = text_direction_class(gn.text);
    if (d == 0) continue;
    if (d == 2) {
      if (lo == 0) {
        if (majority != 1) continue;
      } else if (nearest(static_cast<std::ptrdiff_t>(lo) - 1, -1) != 1) {
        continue;
      }
      if (nearest(static_cast<std::ptrdiff_t>(hi) + 1, 1) != 1) continue;
    }
    if (hi > lo) std::sort(order.begin() + static_cast<std::ptrdiff_t>(lo),
                           order.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
  }
}

void reorder_rtl_line(const OrderContext& ctx, std::vector<std::size_t>& order,
                      std::vector<std::uint8_t>& flags) {
  const auto& info = ctx.info;
  struct BidiItem {
    bool space;
    std::size_t glyph;
    Bidi cls;
    std::uint8_t level;
  };
  std::vector<BidiItem> items;
  items.reserve(order.size() * 2);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i >= 1 && flags[i]) items.push_back({true, 0, N, 0});
    items.push_back({false, order[i], glyph_class(info[order[i]].text), 0});
  }
  const Bidi line_dir = rtl_majority(ctx, order) ? R : L;
  const auto text_of = [&](const BidiItem& it) -> std::string_view {
    return it.space ? std::string_view() : info[it.glyph].text;
  };

  for (std::size_t i = 1; i < items.size(); ++i) {
    BidiItem& it = items[i];
    const BidiItem& before = items[i - 1];
    if (it.space || before.space) continue;
    if (only_nsm(info[it.glyph].text) && ctx.base[it.glyph] != it.glyph &&
        ctx.base[it.glyph] == ctx.base[before.glyph])
      it.cls = before.cls;
  }
  for (std::size_t i = 1; i + 1 < items.size(); ++i) {
    if (is_separator(text_of(items[i])) && items[i - 1].cls == EN && items[i + 1].cls == EN)
      items[i].cls = EN;
  }
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].cls == N && is_terminator(text_of(items[i])) && items[i - 1].cls == EN) items[i].cls = EN;
  for (std::size_t i = items.size(); i-- > 1;)
    if (items[i - 1].cls == N && is_terminator(text_of(items[i - 1])) && items[i].cls == EN)
      items[i - 1].cls = EN;
  Bidi strong = line_dir;
  for (BidiItem& it : items) {
    if (it.cls == L || it.cls == R) strong = it.cls;
    if (it.cls == EN && strong == L) it.cls = L;
  }
  const auto as_strong = [](Bidi c) { return c == EN ? R : c; };
  for (std::size_t i = 0; i < items.size();) {
    if (items[i].cls != N) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < items.size() && items[j].cls == N) ++j;
    const Bidi before = i == 0 ? line_dir : as_strong(items[i - 1].cls);
    const Bidi after = j == items.size() ? line_dir : as_strong(items[j].cls);
    const Bidi resolved = before == after ? before : line_dir;
    for (std::size_t k = i; k < j; ++k) items[k].cls = resolved;
    i = j;
  }
  std::uint8_t highest = 0;
  for (BidiItem& it : items) {
    it.level = it.cls == R ? 1 : it.cls == EN ? 2 : (line_dir == L ? 0 : 2);
    highest = std::max(highest, it.level);
  }
  for (std::uint8_t level = highest; level >= 1; --level) {
    for (std::size_t i = 0; i < items.size();) {
      if (items[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < items.size() && items[j].level >= level) ++j;
      std::reverse(items.begin() + static_cast<std::ptrdiff_t>(i),
                   items.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  order.clear();
  flags.clear();
  bool after_space = false;
  for (const BidiItem& it : items) {
    if (it.space) {
      after_space = true;
      continue;
    }
    flags.push_back(after_space && !order.empty() ? 1 : 0);
    order.push_back(it.glyph);
    after_space = false;
  }
}

}  // namespace pdfdrell::render::text_detail
