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

float overlap(float a0, float a1, float b0, float b1) { return std::fmin(a1, b1) - std::fmax(a0, b0); }

float x_overlap(const Block& a, const Block& b) { return overlap(a.x0, a.x1, b.x0, b.x1); }
float y_overlap(const Block& a, const Block& b) { return overlap(a.y0, a.y1, b.y0, b.y1); }

// Whether a line (box and height h) continues a block below its last line.
bool joins(const Block& block, const TextLine& last, const TextLine& line) {
  const float hl = last.height;
  const float h = line.height;
  const float d = line.y0 - last.y1;
  if (!(-0.5f * hl < d && d < 1.1f * std::fmax(hl, h))) return false;
  const float min_width = std::fmin(block.width(), line.width());
  if (!(overlap(block.x0, block.x1, line.x0, line.x1) > 0.3f * std::fmax(min_width, 1.0f)))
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
      b.x0 = std::fmin(b.x0, line.x0);
      b.y0 = std::fmin(b.y0, line.y0);
      b.x1 = std::fmax(b.x1, line.x1);
      b.y1 = std::fmax(b.y1, line.y1);
      index(*chosen);
    } else {
      blocks.push_back({{li}, line.x0, line.y0, line.x1, line.y1});
      bottom_key.push_back(0);
      index(blocks.size() - 1);
    }
  }
  return blocks;
}

std::vector<std::vector<std::size_t>> order_blocks(const std::vector<TextLine>& lines) {
  std::vector<Block> blocks = group_blocks(lines);
  const auto first_line = [&](const Block& b) -> const TextLine& { return lines[b.lines.front()]; };
  const auto key = [](float v) { return total_order_key(v); };

  std::vector<std::size_t> candidates(blocks.size());
  std::iota(candidates.begin(), candidates.end(), 0);
  std::vector<std::vector<std::size_t>> out;
  std::optional<std::size_t> previous;
  while (!candidates.empty()) {
    std::size_t t_pos = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k)
      if (key(blocks[candidates[k]].y0) < key(blocks[candidates[t_pos]].y0)) t_pos = k;

    std::optional<std::size_t> taken;
    if (previous) {
      const Block& p = blocks[*previous];
      const TextLine& p_last = lines[p.lines.back()];
      const float hh = 0.5f * std::fmax(p_last.y1 - p_last.y0, 0.1f);
      std::optional<std::size_t> b_pos;
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Block& c = blocks[candidates[k]];
        const float min_width = std::fmin(p.width(), c.width());
        if (!(c.y0 >= p.y1 - hh) || !(x_overlap(p, c) > 0.3f * std::fmax(min_width, 1.0f))) continue;
        if (!b_pos || key(c.y0) < key(blocks[candidates[*b_pos]].y0)) b_pos = k;
      }
      if (b_pos) {
        const Block& b = blocks[candidates[*b_pos]];
        const TextLine& b_first = first_line(b);
        bool ok = b.y0 - p.y1 < 5 * hh;
        for (std::size_t k = 0; ok && k < candidates.size(); ++k) {
          if (k == *b_pos) continue;
          const Block& x = blocks[candidates[k]];
          // Something unread above it in its columns, left of it on its
          // level, or level with its first line.
          if (x.y0 < b.y0 && x_overlap(x, b) > 0) ok = false;
          if (x.x1 <= b.x0 + 1 && y_overlap(x, b) > 0.5f * std::fmin(b.height(), x.height())) ok = false;
          const TextLine& x_first = first_line(x);
          if (overlap(x_first.y0, x_first.y1, b_first.y0, b_first.y1) >
              0.3f * std::fmax(b_first.y1 - b_first.y0, x_first.y1 - x_first.y0))
            ok = false;
        }
        if (ok) taken = *b_pos;
      }
    }
    if (!taken) {
      const Block& t = blocks[candidates[t_pos]];
      std::optional<std::size_t> left;
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Block& l = blocks[candidates[k]];
        if (!(l.x1 <= t.x0 + 1) || !(y_overlap(l, t) > 0.5f * std::fmin(t.height(), l.height())))
          continue;
        if (!left || key(l.x0) < key(blocks[candidates[*left]].x0)) left = k;
      }
      taken = left ? *left : t_pos;
    }
    const std::size_t chosen = candidates[*taken];
    out.push_back(blocks[chosen].lines);
    previous = chosen;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(*taken));
  }
  return out;
}

}  // namespace pdfdrell::render::text_detail
