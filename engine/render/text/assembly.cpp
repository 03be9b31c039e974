#include "engine/render/text/assembly.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render {
namespace {

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
const double kAxisTolerance = static_cast<double>(0.15f);

bool is_rotated(const DeviceGlyph& g) {
  return text_detail::min_nan(std::fabs(g.dir_x), std::fabs(g.dir_y)) > kAxisTolerance;
}

bool agree(double ax, double ay, double bx, double by) {
  return ax * bx + ay * by > 0 && std::fabs(ax * by - ay * bx) <= kAxisTolerance;
}

// A glyph's extent along d and across it (across grows to the right of d,
// which is downward for text running left to right).
struct Extent {
  double a0, a1, c0, c1;
};

Extent extent_along(const DeviceGlyph& g, double dx, double dy) {
  Extent e{INFINITY, -INFINITY, INFINITY, -INFINITY};
  for (const TextPoint& p : g.glyph.quad) {
    const double along = p.x * dx + p.y * dy;
    const double across = p.y * dx - p.x * dy;
    e.a0 = text_detail::min_nan(e.a0, along);
    e.a1 = text_detail::max_nan(e.a1, along);
    e.c0 = text_detail::min_nan(e.c0, across);
    e.c1 = text_detail::max_nan(e.c1, across);
  }
  return e;
}

TextRect turned(const TextRect& b, std::uint8_t code, float w, float h) {
  switch (code) {
    case 1: return {b.y0, w - b.x1, b.y1, w - b.x0};
    case 2: return {w - b.x1, h - b.y1, w - b.x0, h - b.y0};
    case 3: return {h - b.y1, b.x0, h - b.y0, b.x1};
    default: return b;
  }
}

// Whether glyph b continues glyph a along a line that may bend.
bool continues(const DeviceGlyph& a, const DeviceGlyph& b) {
  const double dot = a.dir_x * b.dir_x + a.dir_y * b.dir_y;
  const double cross = a.dir_x * b.dir_y - a.dir_y * b.dir_x;
  if (!(std::fabs(cross) < dot)) return false;
  const Extent ea = extent_along(a, a.dir_x, a.dir_y);
  const Extent eb = extent_along(b, a.dir_x, a.dir_y);
  const double h = text_detail::max_nan(text_detail::min_nan(ea.c1 - ea.c0, eb.c1 - eb.c0), 0.1);
  const double across = std::fabs((ea.c0 + ea.c1) / 2 - (eb.c0 + eb.c1) / 2);
  return across < h / 2 && eb.a0 - ea.a1 < 3 * h && eb.a0 >= ea.a0 - 2 * h;
}

struct Entry {
  std::size_t glyph;
  std::uint32_t line;
  std::uint8_t space;
};

// The runs of equal line numbers of a group.
std::vector<std::pair<std::size_t, std::size_t>> line_runs(const TextGroup& g) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < g.order.size();) {
    std::size_t j = i + 1;
    while (j < g.order.size() && g.lines[j] == g.lines[i]) ++j;
    runs.push_back({i, j});
    i = j;
  }
  return runs;
}

TextRect union_box(std::span<const DeviceGlyph> glyphs, std::span<const std::size_t> positions) {
  TextRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const std::size_t p : positions) {
    if (p >= glyphs.size()) continue;
    const TextRect& b = glyphs[p].glyph.bbox;
    r = {text_detail::min_nan(r.x0, b.x0), text_detail::min_nan(r.y0, b.y0), text_detail::max_nan(r.x1, b.x1), text_detail::max_nan(r.y1, b.y1)};
  }
  return r;
}

}  // namespace

TextGroup build_text_group(std::span<const DeviceGlyph> glyphs, std::span<const std::size_t> positions,
                           std::span<const TextRect> boxes, std::uint8_t flag, std::uint8_t code) {
  TextGroup group;
  group.flag = flag;
  group.code = code;
  group.top = INFINITY;
  std::vector<std::string_view> texts;
  texts.reserve(positions.size());
  for (const std::size_t p : positions) {
    texts.push_back(p < glyphs.size() ? std::string_view(glyphs[p].glyph.text) : std::string_view());
    if (p < glyphs.size()) group.top = text_detail::min_nan(group.top, glyphs[p].glyph.bbox.y0);
  }
  const ReadingOrder r = text_detail::order_glyphs(texts, boxes.first(std::min(boxes.size(), texts.size())));
  for (std::size_t i = 0; i < r.order.size(); ++i) {
    if (r.order[i] >= positions.size()) continue;
    group.order.push_back(positions[r.order[i]]);
    group.lines.push_back(r.lines[i]);
    group.space_before.push_back(r.space_before[i]);
  }
  return group;
}

std::vector<TextGroup> build_direction_groups(std::span<const DeviceGlyph> glyphs,
                                              const std::array<std::vector<std::size_t>, 4>& buckets,
                                              float w, float h) {
  std::vector<TextGroup> groups;
  for (std::uint8_t code = 0; code < 4; ++code) {
    const auto& bucket = buckets[code];
    if (bucket.empty()) continue;
    std::vector<TextRect> boxes;
    boxes.reserve(bucket.size());
    for (const std::size_t p : bucket) boxes.push_back(turned(glyphs[p].glyph.bbox, code, w, h));
    groups.push_back(build_text_group(glyphs, bucket, boxes, 1, code));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const TextGroup& a, const TextGroup& b) {
    return text_detail::total_less(a.top, b.top);
  });
  return groups;
}

TextGroup build_rotated_group(std::span<const DeviceGlyph> glyphs, std::span<const std::size_t> positions,
                              const std::optional<std::array<double, 2>>& direction) {
  std::vector<TextRect> boxes;
  boxes.reserve(positions.size());
  if (direction) {
    for (const std::size_t p : positions) {
      const Extent e = extent_along(glyphs[p], (*direction)[0], (*direction)[1]);
      boxes.push_back({static_cast<float>(e.a0), static_cast<float>(e.c0), static_cast<float>(e.a1),
                       static_cast<float>(e.c1)});
    }
  } else {
    // Straightened: each glyph as wide and high as along its own direction,
    // after the one before it with the gap measured along that one's
    // direction, all standing on one baseline.
    double x = 0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
      const DeviceGlyph& g = glyphs[positions[k]];
      const Extent own = extent_along(g, g.dir_x, g.dir_y);
      if (k > 0) {
        const DeviceGlyph& prev = glyphs[positions[k - 1]];
        const Extent a = extent_along(prev, prev.dir_x, prev.dir_y);
        const Extent b = extent_along(g, prev.dir_x, prev.dir_y);
        x += b.a0 - a.a1;
      }
      const double width = own.a1 - own.a0;
      const double height = own.c1 - own.c0;
      boxes.push_back({static_cast<float>(x), static_cast<float>(-height), static_cast<float>(x + width), 0});
      x += width;
    }
  }
  return build_text_group(glyphs, positions, boxes, 0, 0);
}

PageTextBuilder::PageTextBuilder(std::vector<DeviceGlyph> pool)
    : pool_(std::move(pool)), taken_(pool_.size(), 0) {
  text_.glyphs.reserve(pool_.size());
  text_.lines.reserve(pool_.size());
  text_.space_before.reserve(pool_.size());
}

void PageTextBuilder::append_group(std::span<const std::size_t> order, std::span<const std::uint32_t> lines,
                                   std::span<const std::uint8_t> space_before) {
  const std::uint64_t base = text_.lines.empty() ? 0 : std::uint64_t{text_.lines.back()} + 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t p = order[i];
    if (p >= pool_.size() || taken_[p]) continue;
    taken_[p] = 1;
    text_.glyphs.push_back(std::move(pool_[p].glyph));
    const std::uint64_t line = base + (i < lines.size() ? lines[i] : 0);
    text_.lines.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(line, UINT32_MAX)));
    text_.space_before.push_back(i < space_before.size() ? space_before[i] : 0);
  }
}

PageText PageTextBuilder::finish(bool incomplete) && {
  text_.incomplete = incomplete;
  return std::move(text_);
}

PageText assemble_page_text(std::vector<DeviceGlyph> glyphs, float w, float h, bool incomplete) {
  const std::size_t n = glyphs.size();
  std::vector<std::uint8_t> used(n, 0);

  // Text set along a curve: runs that bend, holding rotated glyphs. A run is
  // found from any of its rotated glyphs, so upright pages pay nothing.
  std::vector<std::vector<std::size_t>> curved;
  std::vector<std::uint8_t> visited(n, 0);
  for (std::size_t r = 0; r < n; ++r) {
    if (visited[r] || !is_rotated(glyphs[r])) continue;
    std::size_t i = r, j = r + 1;
    while (i > 0 && continues(glyphs[i - 1], glyphs[i])) --i;
    while (j < n && continues(glyphs[j - 1], glyphs[j])) ++j;
    bool bends = false;
    for (std::size_t k = i; k < j; ++k) {
      visited[k] = 1;
      bends = bends || !agree(glyphs[i].dir_x, glyphs[i].dir_y, glyphs[k].dir_x, glyphs[k].dir_y);
    }
    if (!bends) continue;
    curved.emplace_back();
    for (std::size_t k = i; k < j; ++k) {
      curved.back().push_back(k);
      used[k] = 1;
    }
  }

  // Text at other angles, one cluster per direction; the rest by bucket.
  struct Cluster {
    std::array<double, 2> direction;
    std::vector<std::size_t> glyphs;
  };
  std::vector<Cluster> clusters;
  std::array<std::vector<std::size_t>, 4> buckets;
  for (std::size_t i = 0; i < n; ++i) {
    if (used[i]) continue;
    const DeviceGlyph& g = glyphs[i];
    if (!is_rotated(g)) {
      buckets[g.code & 3].push_back(i);
      continue;
    }
    auto it = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& c) {
      return agree(c.direction[0], c.direction[1], g.dir_x, g.dir_y);
    });
    if (it == clusters.end()) it = clusters.insert(clusters.end(), Cluster{{g.dir_x, g.dir_y}, {}});
    it->glyphs.push_back(i);
  }

  std::vector<TextGroup> groups = build_direction_groups(glyphs, buckets, w, h);

  // Turned pieces (table headings on their side) inside the main upright text.
  struct Piece {
    std::vector<Entry> entries;
    std::uint64_t key = kNone;
  };
  std::vector<Piece> pieces;
  std::optional<std::size_t> main;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].code != 0) continue;
    bool larger_before = false;
    for (std::size_t k = 0; k < g; ++k) larger_before = larger_before || groups[k].order.size() >= groups[g].order.size();
    if (!larger_before) main = g;
    break;
  }
  std::vector<std::uint64_t> rank(n, kNone);
  if (main) {
    const TextRect b = union_box(glyphs, groups[*main].order);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      TextGroup& group = groups[g];
      if (g == *main || (group.code != 1 && group.code != 3)) continue;
      TextGroup rest = group;
      rest.order.clear(), rest.lines.clear(), rest.space_before.clear();
      for (const auto& [s, e] : line_runs(group)) {
        const TextRect r = union_box(glyphs, std::span(group.order).subspan(s, e - s));
        const float cx = (r.x0 + r.x1) / 2;
        const float cy = (r.y0 + r.y1) / 2;
        if (b.x0 <= cx && cx <= b.x1 && b.y0 <= cy && cy <= b.y1) {
          Piece piece;
          for (std::size_t k = s; k < e; ++k) piece.entries.push_back({group.order[k], 0, group.space_before[k]});
          pieces.push_back(std::move(piece));
        } else {
          for (std::size_t k = s; k < e; ++k) {
            rest.order.push_back(group.order[k]);
            rest.lines.push_back(group.lines[k]);
            rest.space_before.push_back(group.space_before[k]);
          }
        }
      }
      group = std::move(rest);
    }
    if (!pieces.empty()) {
      std::vector<std::size_t> combined = groups[*main].order;
      for (const Piece& p : pieces)
        for (const Entry& e : p.entries) combined.push_back(e.glyph);
      std::vector<TextRect> boxes;
      for (const std::size_t p : combined) boxes.push_back(glyphs[p].glyph.bbox);
      const TextGroup together = build_text_group(glyphs, combined, boxes, 1, 0);
      for (std::size_t k = 0; k < together.order.size(); ++k) rank[together.order[k]] = k;
      for (Piece& p : pieces)
        for (const Entry& e : p.entries) p.key = std::min(p.key, rank[e.glyph]);
      std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.key < b.key; });
    }
  }

  // Rotated groups, placed where their glyphs fall when the whole page is
  // read by direction buckets.
  struct Rotated {
    TextGroup group;
    std::uint64_t key = kNone;
  };
  std::vector<Rotated> rotated;
  for (const auto& run : curved) rotated.push_back({build_rotated_group(glyphs, run, std::nullopt), kNone});
  for (const Cluster& c : clusters) rotated.push_back({build_rotated_group(glyphs, c.glyphs, c.direction), kNone});
  std::vector<std::uint64_t> sequence(n, kNone);
  if (!rotated.empty()) {
    std::array<std::vector<std::size_t>, 4> all;
    for (std::size_t i = 0; i < n; ++i) all[glyphs[i].code & 3].push_back(i);
    std::uint64_t next = 0;
    for (const TextGroup& g : build_direction_groups(glyphs, all, w, h))
      for (const std::size_t p : g.order) sequence[p] = next++;
    for (Rotated& r : rotated)
      for (const std::size_t p : r.group.order) r.key = std::min(r.key, sequence[p]);
    std::stable_sort(rotated.begin(), rotated.end(), [](const Rotated& a, const Rotated& b) { return a.key < b.key; });
  }

  PageTextBuilder builder(std::move(glyphs));
  std::size_t next_rotated = 0;
  std::size_t next_piece = 0;
  std::vector<std::uint32_t> zeros;
  const auto append_entries = [&](const std::vector<Entry>& entries) {
    std::vector<std::size_t> order;
    std::vector<std::uint8_t> flags;
    for (const Entry& e : entries) order.push_back(e.glyph), flags.push_back(e.space);
    zeros.assign(order.size(), 0);
    builder.append_group(order, zeros, flags);
  };
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TextGroup& group = groups[g];
    for (const auto& [s, e] : line_runs(group)) {
      std::uint64_t lowest_sequence = kNone, lowest_rank = kNone;
      for (std::size_t k = s; k < e; ++k) {
        lowest_sequence = std::min(lowest_sequence, sequence[group.order[k]]);
        lowest_rank = std::min(lowest_rank, rank[group.order[k]]);
      }
      while (next_rotated < rotated.size() && rotated[next_rotated].key < lowest_sequence) {
        const TextGroup& r = rotated[next_rotated++].group;
        builder.append_group(r.order, r.lines, r.space_before);
      }
      if (main && g == *main)
        while (next_piece < pieces.size() && pieces[next_piece].key < lowest_rank)
          append_entries(pieces[next_piece++].entries);
      zeros.assign(e - s, 0);
      builder.append_group(std::span(group.order).subspan(s, e - s), zeros,
                           std::span(group.space_before).subspan(s, e - s));
    }
    if (main && g == *main)
      while (next_piece < pieces.size()) append_entries(pieces[next_piece++].entries);
  }
  while (next_rotated < rotated.size()) {
    const TextGroup& r = rotated[next_rotated++].group;
    builder.append_group(r.order, r.lines, r.space_before);
  }
  return std::move(builder).finish(incomplete);
}

}  // namespace pdfdrell::render
