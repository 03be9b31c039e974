// Fourth stage of the reading order: the glyphs of one line left to right by
// their boxes, combining marks right behind their base glyph, segments printed
// over each other kept together, zero-width glyphs placed afterwards.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render::text_detail {
namespace {

struct UnionFind {
  std::vector<std::size_t> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t find(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  bool unite(std::size_t a, std::size_t b) {
    a = find(a), b = find(b);
    if (a == b) return false;
    parent[std::max(a, b)] = std::min(a, b);
    return true;
  }
};

}  // namespace

LineOrder order_line_glyphs(const OrderContext& ctx, const TextLine& line) {
  const auto& info = ctx.info;
  const auto base_x0 = [&](std::size_t k) { return info[ctx.base[k]].x0; };
  const auto position_less = [&](std::size_t a, std::size_t b) {
    return std::make_tuple(total_order_key(base_x0(a)), ctx.base[a], a) <
           std::make_tuple(total_order_key(base_x0(b)), ctx.base[b], b);
  };
  const auto narrow = [&](std::size_t k) { return info[k].width() <= 0.05f * text_detail::max_nan(info[k].h, 0.1f); };

  std::vector<Segment> segments{{line.first, line.end}};
  segments.insert(segments.end(), line.extra.begin(), line.extra.end());
  std::vector<std::size_t> narrow_glyphs;
  std::vector<std::size_t> wide;  // segment numbers
  for (std::size_t s = 0; s < segments.size(); ++s) {
    bool all_narrow = true;
    for (std::size_t k = segments[s].first; k < segments[s].end && all_narrow; ++k)
      all_narrow = narrow(k);
    if (all_narrow) {
      for (std::size_t k = segments[s].first; k < segments[s].end; ++k) narrow_glyphs.push_back(k);
    } else {
      wide.push_back(s);
    }
  }

  LineOrder out;
  std::vector<std::size_t> order;
  if (wide.size() <= 1) {
    if (!wide.empty())
      for (std::size_t k = segments[wide[0]].first; k < segments[wide[0]].end; ++k) order.push_back(k);
    std::sort(order.begin(), order.end(), position_less);
  } else {
    struct Pair {
      std::size_t glyph, segment;  // segment: index into `wide`
    };
    std::vector<Pair> pairs;
    for (std::size_t w = 0; w < wide.size(); ++w)
      for (std::size_t k = segments[wide[w]].first; k < segments[wide[w]].end; ++k) pairs.push_back({k, w});
    std::sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) { return position_less(a.glyph, b.glyph); });

    // Segments that overlap (printed over each other) form one group.
    UnionFind groups(wide.size());
    bool joined = false;
    bool exhausted = false;
    std::uint64_t budget = 16 * static_cast<std::uint64_t>(pairs.size());
    const auto is_mark = [&](std::size_t k) { return ctx.base[k] != k; };
    for (std::size_t i = 0; i < pairs.size() && !exhausted; ++i) {
      const std::size_t a = pairs[i].glyph;
      if (is_mark(a)) continue;
      const GlyphInfo& ga = info[a];
      for (std::size_t j = i + 1; j < pairs.size(); ++j) {
        const std::size_t b = pairs[j].glyph;
        const GlyphInfo& gb = info[b];
        if (!is_mark(b) && gb.x0 >= ga.x1) break;
        if (budget == 0) {
          exhausted = true;
          break;
        }
        --budget;
        if (is_mark(b)) continue;
        if (is_script_of(item_of(ga), item_of(gb)) || is_script_of(item_of(gb), item_of(ga))) continue;
        if (groups.find(pairs[i].segment) != groups.find(pairs[j].segment) &&
            text_detail::min_nan(ga.x1, gb.x1) - gb.x0 > 0.25f * text_detail::min_nan(ga.h, gb.h))
          joined = groups.unite(pairs[i].segment, pairs[j].segment) || joined;
      }
    }
    if (exhausted) {
      for (std::size_t w = 1; w < wide.size(); ++w) groups.unite(0, w);
      joined = true;
    }
    if (!joined) {
      for (const Pair& p : pairs) order.push_back(p.glyph);
    } else {
      struct Unit {
        std::int32_t key;
        std::size_t tie;
        std::vector<std::size_t> glyphs;
      };
      std::vector<Unit> units;
      std::vector<std::vector<std::size_t>> members(wide.size());
      for (std::size_t w = 0; w < wide.size(); ++w) members[groups.find(w)].push_back(w);
      for (std::size_t root = 0; root < wide.size(); ++root) {
        const auto& group = members[root];
        if (group.empty()) continue;
        if (group.size() == 1) {
          const Segment& seg = segments[wide[group[0]]];
          for (std::size_t k = seg.first; k < seg.end; ++k)
            units.push_back({total_order_key(base_x0(k)), k, {k}});
          continue;
        }
        struct Part {
          std::vector<std::size_t> glyphs;
          float lo, hi;
          std::size_t start;
        };
        std::vector<Part> parts;
        for (const std::size_t w : group) {
          const Segment& seg = segments[wide[w]];
          Part part{{}, INFINITY, -INFINITY, seg.first};
          for (std::size_t k = seg.first; k < seg.end; ++k) {
            part.glyphs.push_back(k);
            part.lo = text_detail::min_nan(part.lo, base_x0(k));
            part.hi = text_detail::max_nan(part.hi, info[k].x1);
          }
          std::sort(part.glyphs.begin(), part.glyphs.end(), position_less);
          parts.push_back(std::move(part));
        }
        std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
          return std::make_pair(total_order_key(a.lo), a.start) < std::make_pair(total_order_key(b.lo), b.start);
        });
        Unit unit{total_order_key(parts.front().lo), parts.front().start, {}};
        float running = -INFINITY;
        for (const Part& part : parts) {
          if (part.lo < running - 0.5f * line.height) out.wraps.push_back(part.glyphs.front());
          unit.glyphs.insert(unit.glyphs.end(), part.glyphs.begin(), part.glyphs.end());
          running = text_detail::max_nan(running, part.hi);
          unit.tie = std::min(unit.tie, part.start);
        }
        units.push_back(std::move(unit));
      }
      std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
        return std::make_pair(a.key, a.tie) < std::make_pair(b.key, b.tie);
      });
      for (const Unit& u : units) order.insert(order.end(), u.glyphs.begin(), u.glyphs.end());
      std::sort(out.wraps.begin(), out.wraps.end());
    }
  }

  if (narrow_glyphs.empty()) {
    out.glyphs = std::move(order);
    return out;
  }
  std::sort(narrow_glyphs.begin(), narrow_glyphs.end(), position_less);
  out.glyphs.reserve(order.size() + narrow_glyphs.size());
  std::size_t next = 0;
  for (const std::size_t u : narrow_glyphs) {
    while (next < order.size() && base_x0(order[next]) <= base_x0(u)) out.glyphs.push_back(order[next++]);
    out.glyphs.push_back(u);
  }
  out.glyphs.insert(out.glyphs.end(), order.begin() + static_cast<std::ptrdiff_t>(next), order.end());
  return out;
}

}  // namespace pdfdrell::render::text_detail
