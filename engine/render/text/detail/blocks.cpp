// Third stage of the reading order: lines sorted top to bottom, grouped into
// blocks of vertically adjacent, overlapping lines of similar height, and the
// blocks put in reading order column by column.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render::text_detail {
namespace {

float overlap(float a0, float a1, float b0, float b1) { return text_detail::min_nan(a1, b1) - text_detail::max_nan(a0, b0); }

float x_overlap(const Block& a, const Block& b) { return overlap(a.x0, a.x1, b.x0, b.x1); }
float y_overlap(const Block& a, const Block& b) { return overlap(a.y0, a.y1, b.y0, b.y1); }

// Whether a line (box and height h) continues a block below its last line.
bool joins(const Block& block, const TextLine& last, const TextLine& line) {
  const float hl = last.height;
  const float h = line.height;
  const float d = line.y0 - last.y1;
  if (!(-0.5f * hl < d && d < 1.1f * text_detail::max_nan(hl, h))) return false;
  const float min_width = text_detail::min_nan(block.width(), line.width());
  if (!(overlap(block.x0, block.x1, line.x0, line.x1) > 0.3f * text_detail::max_nan(min_width, 1.0f)))
    return false;
  return std::fabs(hl / h - 1) < 0.6f;
}

}  // namespace

std::vector<Block> group_blocks(const std::vector<TextLine>& lines) {
  std::vector<std::size_t> sorted(lines.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    return total_order_key(lines[a].y0) < total_order_key(lines[b].y0);
  });

  // Blocks by the bottom of their last line: a line can only join a block
  // whose last line ends between 1.8 of its heights above its top and 0.85
  // below (the gap and height rules bound it).
  std::vector<Block> blocks;
  std::set<std::pair<std::int32_t, std::size_t>> by_bottom;
  std::set<std::size_t> wild;
  std::vector<std::int32_t> bottom_key;
  const auto bottom_of = [&](std::size_t b) -> const TextLine& { return lines[blocks[b].lines.back()]; };
  const auto index = [&](std::size_t b) {
    const TextLine& last = bottom_of(b);
    if (!std::isfinite(last.y1) || !std::isfinite(last.height)) {
      wild.insert(b);
    } else {
      bottom_key[b] = total_order_key(last.y1);
      by_bottom.insert({bottom_key[b], b});
    }
  };
  const auto unindex = [&](std::size_t b) {
    if (!wild.erase(b)) by_bottom.erase({bottom_key[b], b});
  };

  for (const std::size_t li : sorted) {
    const TextLine& line = lines[li];
    std::optional<std::size_t> chosen;
    const auto consider = [&](std::size_t b) {
      if (chosen && b >= *chosen) return;
      if (joins(blocks[b], bottom_of(b), line)) chosen = b;
    };
    if (std::isfinite(line.y0) && std::isfinite(line.height)) {
      const double h = line.height;
      const double slack = 1e-5 * (1 + std::fabs(line.y0) + h);
      const float lo = static_cast<float>(line.y0 - 1.8 * h - slack);
      const float hi = static_cast<float>(line.y0 + 0.85 * h + slack);
      const std::int32_t last = total_order_key(hi);
      for (auto it = by_bottom.lower_bound({total_order_key(lo), 0});
           it != by_bottom.end() && it->first <= last; ++it)
        consider(it->second);
      for (const std::size_t b : wild) consider(b);
    } else {
      for (std::size_t b = 0; b < blocks.size(); ++b) consider(b);
    }
    if (chosen) {
      Block& b = blocks[*chosen];
      unindex(*chosen);
      b.lines.push_back(li);
      b.x0 = text_detail::min_nan(b.x0, line.x0);
      b.y0 = text_detail::min_nan(b.y0, line.y0);
      b.x1 = text_detail::max_nan(b.x1, line.x1);
      b.y1 = text_detail::max_nan(b.y1, line.y1);
      index(*chosen);
    } else {
      blocks.push_back({{li}, line.x0, line.y0, line.x1, line.y1});
      bottom_key.push_back(0);
      index(blocks.size() - 1);
    }
  }
  return blocks;
}

namespace {

// Candidate blocks by the buckets that an interval of theirs spans along one
// axis; intervals without finite ends are kept aside and offered to every
// query. Queries give a superset that the caller checks exactly.
class Buckets {
 public:
  Buckets(std::size_t count, double lo, double hi) : lists_(count), lo_(lo), hi_(hi) {}

  void insert(std::size_t id, float a, float b) {
    const auto range = span(a, b);
    if (!range) {
      aside_.insert(id);
      return;
    }
    for (std::size_t k = range->first; k <= range->second; ++k) lists_[k].insert(id);
  }

  void erase(std::size_t id, float a, float b) {
    const auto range = span(a, b);
    if (!range) {
      aside_.erase(id);
      return;
    }
    for (std::size_t k = range->first; k <= range->second; ++k) lists_[k].erase(id);
  }

  // The buckets [first, second] that the interval [a, b] meets; none when an
  // end is not finite.
  std::optional<std::pair<std::size_t, std::size_t>> span(float a, float b) const {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    if (b < a) std::swap(a, b);
    return std::make_pair(bucket(a), bucket(b));
  }

  const std::set<std::size_t>& list(std::size_t k) const { return lists_[k]; }
  const std::set<std::size_t>& aside() const { return aside_; }

 private:
  std::size_t bucket(double v) const {
    if (!(hi_ > lo_)) return 0;
    const double f = std::floor((v - lo_) / (hi_ - lo_) * static_cast<double>(lists_.size()));
    return static_cast<std::size_t>(std::clamp(f, 0.0, static_cast<double>(lists_.size() - 1)));
  }

  std::vector<std::set<std::size_t>> lists_;
  std::set<std::size_t> aside_;
  double lo_, hi_;
};

}  // namespace

// The order picks, again and again, the block below the last one taken or the
// top-most candidate, each time checking the candidate against every other.
// The candidates are kept by top and in buckets across x, across y and
// across the y of their first lines, so that each check looks only at the
// candidates that can stand in its way.
std::vector<std::vector<std::size_t>> order_blocks(const std::vector<TextLine>& lines) {
  std::vector<Block> blocks = group_blocks(lines);
  const std::size_t n = blocks.size();
  const auto first_line = [&](const Block& b) -> const TextLine& { return lines[b.lines.front()]; };
  const auto key = [](float v) { return total_order_key(v); };

  double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  for (const Block& b : blocks) {
    for (const float v : {b.x0, b.x1})
      if (std::isfinite(v)) x_lo = std::min<double>(x_lo, v), x_hi = std::max<double>(x_hi, v);
    for (const float v : {b.y0, b.y1})
      if (std::isfinite(v)) y_lo = std::min<double>(y_lo, v), y_hi = std::max<double>(y_hi, v);
  }
  const std::size_t count = std::clamp<std::size_t>(n / 4, 8, 256);
  Buckets across_x(count, x_lo, x_hi), across_y(count, y_lo, y_hi), first_y(count, y_lo, y_hi);
  std::set<std::pair<std::int32_t, std::size_t>> by_top;
  for (std::size_t i = 0; i < n; ++i) {
    const Block& b = blocks[i];
    by_top.insert({key(b.y0), i});
    across_x.insert(i, b.x0, b.x1);
    across_y.insert(i, b.y0, b.y1);
    first_y.insert(i, first_line(b).y0, first_line(b).y1);
  }
  std::vector<std::uint32_t> stamp(n, 0);
  std::uint32_t visit = 0;
  // Calls f for each candidate (once) that `index` offers for the interval;
  // f returns true to stop. Answers whether it stopped.
  const auto any_in = [&](const Buckets& index, float a, float b, auto&& f) {
    ++visit;
    const auto visit_one = [&](std::size_t i) {
      if (stamp[i] == visit) return false;
      stamp[i] = visit;
      return f(i);
    };
    if (const auto range = index.span(a, b)) {
      for (std::size_t k = range->first; k <= range->second; ++k)
        for (const std::size_t i : index.list(k))
          if (visit_one(i)) return true;
    } else {
      for (const auto& [k, i] : by_top)
        if (visit_one(i)) return true;
    }
    for (const std::size_t i : index.aside())
      if (visit_one(i)) return true;
    return false;
  };
  // Something unread left of `b` on its level.
  const auto left_on_level = [&](const Block& b, std::size_t self, auto&& f) {
    return any_in(across_y, b.y0, b.y1, [&](std::size_t k) {
      const Block& x = blocks[k];
      if (k == self || !(x.x1 <= b.x0 + 1) || !(y_overlap(x, b) > 0.5f * text_detail::min_nan(b.height(), x.height())))
        return false;
      return f(k);
    });
  };

  std::vector<std::vector<std::size_t>> out;
  std::optional<std::size_t> previous;
  while (!by_top.empty()) {
    std::optional<std::size_t> taken;
    if (previous) {
      const Block& p = blocks[*previous];
      const TextLine& p_last = lines[p.lines.back()];
      const float hh = 0.5f * text_detail::max_nan(p_last.y1 - p_last.y0, 0.1f);
      const float from = p.y1 - hh;
      // The nearest candidate below P in its columns; past 5 half lines it
      // could not be taken anyway.
      std::optional<std::size_t> below;
      for (auto it = by_top.lower_bound({key(std::nextafter(from, -INFINITY)), 0}); it != by_top.end(); ++it) {
        const Block& c = blocks[it->second];
        if (!(c.y0 >= from)) continue;
        if (!(c.y0 - p.y1 < 5 * hh)) break;
        const float min_width = text_detail::min_nan(p.width(), c.width());
        if (x_overlap(p, c) > 0.3f * text_detail::max_nan(min_width, 1.0f)) {
          below = it->second;
          break;
        }
      }
      if (below) {
        const Block& b = blocks[*below];
        const TextLine& b_first = first_line(b);
        const bool blocked_above = any_in(across_x, b.x0, b.x1, [&](std::size_t k) {
          const Block& x = blocks[k];
          return k != *below && x.y0 < b.y0 && x_overlap(x, b) > 0;
        });
        const bool blocked =
            blocked_above || left_on_level(b, *below, [](std::size_t) { return true; }) ||
            any_in(first_y, b_first.y0, b_first.y1, [&](std::size_t k) {
              const TextLine& x_first = first_line(blocks[k]);
              return k != *below && overlap(x_first.y0, x_first.y1, b_first.y0, b_first.y1) >
                                        0.3f * text_detail::max_nan(b_first.y1 - b_first.y0, x_first.y1 - x_first.y0);
            });
        if (!blocked) taken = *below;
      }
    }
    if (!taken) {
      const std::size_t t = by_top.begin()->second;
      std::optional<std::size_t> left;
      left_on_level(blocks[t], static_cast<std::size_t>(-1), [&](std::size_t k) {
        if (!left || std::make_pair(key(blocks[k].x0), k) < std::make_pair(key(blocks[*left].x0), *left)) left = k;
        return false;
      });
      taken = left ? *left : t;
    }
    const Block& chosen = blocks[*taken];
    by_top.erase({key(chosen.y0), *taken});
    across_x.erase(*taken, chosen.x0, chosen.x1);
    across_y.erase(*taken, chosen.y0, chosen.y1);
    first_y.erase(*taken, first_line(chosen).y0, first_line(chosen).y1);
    out.push_back(chosen.lines);
    previous = *taken;
  }
  return out;
}

}  // namespace pdfdrell::render::text_detail
