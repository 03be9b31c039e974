// The line merging and block grouping of the reading order look only at lines
// near a changed line; these tests run them beside the plain rules (every
// pair scanned again after each merge, every block tried for each line) on
// random pages and on the cases the rules name.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render::text_detail {
namespace {

bool fragment_pair(const TextLine& a, const TextLine& b) {
  const float m = std::fmin(a.height, b.height);
  const float gap = std::fmax(a.x0 - b.x1, b.x0 - a.x1);
  return std::fabs(a.centre() - b.centre()) < 0.3f * m && std::fabs(a.height / b.height - 1) < 0.35f &&
         gap < 1.2f * m;
}

bool script_line(const TextLine& s, const TextLine& t) {
  const float gap = std::fmax(t.x0 - s.x1, s.x0 - t.x1);
  return t.width() > s.width() && gap < 1.2f * t.height && is_script_of(s.item(), t.item());
}

void plain_merge(std::vector<TextLine>& lines) {
  for (;;) {
    for (bool found = true; found;) {
      found = false;
      for (std::size_t a = 0; a < lines.size() && !found; ++a) {
        for (std::size_t b = 0; b < lines.size() && !found; ++b) {
          if (a == b || !fragment_pair(lines[a], lines[b])) continue;
          TextLine other = std::move(lines[b]);
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b));
          lines[b < a ? a - 1 : a].absorb(std::move(other));
          found = true;
        }
      }
    }
    bool merged = false;
    for (std::size_t s = 0; s < lines.size();) {
      std::optional<std::size_t> best;
      float distance = 0;
      for (std::size_t t = 0; t < lines.size(); ++t) {
        if (t == s || !script_line(lines[s], lines[t])) continue;
        const float d = std::fabs(lines[t].centre() - lines[s].centre());
        if (!best || d < distance) best = t, distance = d;
      }
      if (!best) {
        ++s;
        continue;
      }
      TextLine small = std::move(lines[s]);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s));
      lines[*best > s ? *best - 1 : *best].absorb(std::move(small));
      merged = true;
    }
    if (!merged) return;
  }
}

std::vector<Block> plain_blocks(const std::vector<TextLine>& lines) {
  std::vector<std::size_t> sorted(lines.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    return total_less(lines[a].y0, lines[b].y0);
  });
  std::vector<Block> blocks;
  for (const std::size_t li : sorted) {
    const TextLine& line = lines[li];
    bool placed = false;
    for (Block& b : blocks) {
      const TextLine& last = lines[b.lines.back()];
      const float d = line.y0 - last.y1;
      const float ov = std::fmin(b.x1, line.x1) - std::fmax(b.x0, line.x0);
      if (-0.5f * last.height < d && d < 1.1f * std::fmax(last.height, line.height) &&
          ov > 0.3f * std::fmax(std::fmin(b.width(), line.width()), 1.0f) &&
          std::fabs(last.height / line.height - 1) < 0.6f) {
        b.lines.push_back(li);
        b.x0 = std::fmin(b.x0, line.x0), b.y0 = std::fmin(b.y0, line.y0);
        b.x1 = std::fmax(b.x1, line.x1), b.y1 = std::fmax(b.y1, line.y1);
        placed = true;
        break;
      }
    }
    if (!placed) blocks.push_back({{li}, line.x0, line.y0, line.x1, line.y1});
  }
  return blocks;
}

float overlap(float a0, float a1, float b0, float b1) { return std::fmin(a1, b1) - std::fmax(a0, b0); }
float x_overlap(const Block& a, const Block& b) { return overlap(a.x0, a.x1, b.x0, b.x1); }
float y_overlap(const Block& a, const Block& b) { return overlap(a.y0, a.y1, b.y0, b.y1); }

// The block order as the rules state it: every step scans every candidate.
std::vector<std::vector<std::size_t>> plain_order_blocks(const std::vector<TextLine>& lines) {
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


TextLine line(std::size_t id, float x0, float y0, float x1, float y1, float height) {
  TextLine l;
  l.first = id;
  l.end = id + 1;
  l.x0 = x0, l.y0 = y0, l.x1 = x1, l.y1 = y1;
  l.height = height;
  return l;
}

void expect_same(const std::vector<TextLine>& a, const std::vector<TextLine>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].first, b[i].first);
    ASSERT_EQ(a[i].extra.size(), b[i].extra.size());
    for (std::size_t k = 0; k < a[i].extra.size(); ++k) EXPECT_EQ(a[i].extra[k].first, b[i].extra[k].first);
    EXPECT_EQ(a[i].x0, b[i].x0);
    EXPECT_EQ(a[i].y0, b[i].y0);
    EXPECT_EQ(a[i].x1, b[i].x1);
    EXPECT_EQ(a[i].y1, b[i].y1);
    EXPECT_EQ(a[i].height, b[i].height);
  }
}

// Pages of fragments, script lines and lines of mixed heights, crowded so
// that merges cascade.
std::vector<TextLine> random_page(std::mt19937& rng, std::size_t count) {
  std::uniform_real_distribution<float> x(0, 150);
  std::uniform_real_distribution<float> width(2, 30);
  std::uniform_int_distribution<int> row(0, 6);
  std::uniform_real_distribution<float> jitter(-3, 3);
  const float heights[] = {10, 10, 10, 7, 6, 12, 14, 4.5f};
  std::uniform_int_distribution<int> pick(0, 7);
  std::vector<TextLine> lines;
  for (std::size_t i = 0; i < count; ++i) {
    const float h = heights[pick(rng)];
    const float top = 12.0f * static_cast<float>(row(rng)) + jitter(rng);
    const float x0 = x(rng);
    lines.push_back(line(i, x0, top, x0 + width(rng), top + h, h));
  }
  return lines;
}

TEST(LineMerging, SameMergesAsThePlainRule) {
  std::mt19937 rng(20240611);
  std::size_t before = 0, after = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<TextLine> lines = random_page(rng, 5 + static_cast<std::size_t>(round % 60));
    before += lines.size();
    std::vector<TextLine> plain = lines;
    merge_line_fragments(lines);
    plain_merge(plain);
    expect_same(lines, plain);
    after += lines.size();
    if (::testing::Test::HasFailure()) break;
  }
  // The pages are crowded enough that a good share of the lines merge.
  EXPECT_LT(after * 3, before * 2);
}

TEST(LineMerging, NamedCases) {
  // Two halves of a sentence with a gap under 1.2 heights become one line.
  std::vector<TextLine> halves{line(0, 10, 10, 50, 20, 10), line(1, 61, 10, 100, 20, 10)};
  merge_line_fragments(halves);
  ASSERT_EQ(halves.size(), 1u);
  ASSERT_EQ(halves[0].extra.size(), 1u);
  EXPECT_EQ(halves[0].extra[0].first, 1u);
  EXPECT_EQ(halves[0].x1, 100);

  // A raised suffix standing apart joins the number's line.
  std::vector<TextLine> suffix{line(0, 10, 10, 30, 20, 10), line(1, 31, 7, 38, 14, 7)};
  merge_line_fragments(suffix);
  ASSERT_EQ(suffix.size(), 1u);
  EXPECT_EQ(suffix[0].y0, 10);  // the number's line keeps its extent

  // A line 0.3 heights below another of the same size stays apart.
  std::vector<TextLine> apart{line(0, 10, 10, 50, 20, 10), line(1, 55, 13, 90, 23, 10)};
  merge_line_fragments(apart);
  EXPECT_EQ(apart.size(), 2u);
}

TEST(LineMerging, NonFiniteLinesDoNotBreakTheIndex) {
  std::vector<TextLine> lines{line(0, 10, 10, 50, 20, 10), line(1, NAN, 10, 60, 20, 10),
                              line(2, 55, 10, INFINITY, 20, 10), line(3, 20, 10, 40, 20, 10)};
  std::vector<TextLine> plain = lines;
  merge_line_fragments(lines);
  plain_merge(plain);
  ASSERT_EQ(lines.size(), plain.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, plain[i].first);
}

TEST(BlockGrouping, SameBlocksAsThePlainRule) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> x(0, 300);
  std::uniform_real_distribution<float> width(5, 120);
  std::uniform_real_distribution<float> gap(-6, 16);
  const float heights[] = {10, 10, 12, 6, 18, 4};
  std::uniform_int_distribution<int> pick(0, 5);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<TextLine> lines;
    float top = 0;
    const std::size_t count = 3 + static_cast<std::size_t>(round % 80);
    for (std::size_t i = 0; i < count; ++i) {
      const float h = heights[pick(rng)];
      top += gap(rng);
      const float x0 = x(rng);
      lines.push_back(line(i, x0, top, x0 + width(rng), top + h, h));
    }
    const std::vector<Block> fast = group_blocks(lines);
    const std::vector<Block> plain = plain_blocks(lines);
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t b = 0; b < fast.size(); ++b) EXPECT_EQ(fast[b].lines, plain[b].lines);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(BlockOrder, SameOrderAsThePlainRule) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(0, 400);
  std::uniform_real_distribution<float> width(5, 150);
  std::uniform_real_distribution<float> top(0, 500);
  const float heights[] = {10, 10, 12, 6, 18};
  std::uniform_int_distribution<int> pick(0, 4);
  std::uniform_int_distribution<int> layout(0, 2);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<TextLine> lines;
    const std::size_t count = 2 + static_cast<std::size_t>(round % 120);
    const int kind = layout(rng);
    for (std::size_t i = 0; i < count; ++i) {
      const float h = heights[pick(rng)];
      float x0 = x(rng), y0 = top(rng), w = width(rng);
      if (kind == 1) {  // two columns of paragraphs
        x0 = i % 2 ? 220 : 10, w = 180, y0 = 14.0f * static_cast<float>(i / 2);
      } else if (kind == 2) {  // a grid of cells
        x0 = 60.0f * static_cast<float>(i % 7), w = 30, y0 = 20.0f * static_cast<float>(i / 7);
      }
      lines.push_back(line(i, x0, y0, x0 + w, y0 + h, h));
    }
    EXPECT_EQ(order_blocks(lines), plain_order_blocks(lines));
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(BlockGrouping, HeightRatioKeepsLinesApart) {
  // A touching line joins while the last line's height over its own is
  // within 0.6 of 1.
  struct Case {
    float h;
    bool joined;
  };
  for (const Case c : {Case{4, false}, Case{6.2f, false}, Case{6.3f, true}, Case{10, true},
                       Case{16, true}, Case{24, true}, Case{26, false}}) {
    SCOPED_TRACE(c.h);
    std::vector<TextLine> lines{line(0, 10, 10, 100, 20, 10), line(1, 10, 20, 100, 20 + c.h, c.h)};
    EXPECT_EQ(group_blocks(lines).size() == 1, c.joined);
  }
}

}  // namespace
}  // namespace pdfdrell::render::text_detail
