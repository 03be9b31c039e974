// Word spaces of one ordered line: gaps measured between base glyphs, a space
// threshold from the line's own gap statistics, and the rules that keep CJK,
// complex scripts and drawn spaces from getting a space.
#include <algorithm>
#include <cmath>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render::text_detail {

std::vector<std::uint8_t> word_space_flags(const OrderContext& ctx, const TextLine& line,
                                           const std::vector<std::size_t>& order,
                                           const std::vector<std::size_t>& wraps) {
  const auto& info = ctx.info;
  const std::size_t n = order.size();
  std::vector<std::uint8_t> measured(n, 0);
  std::vector<float> gaps(n, 0);
  float right = -INFINITY;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = order[i];
    const GlyphInfo& g = info[k];
    if (ctx.base[k] == k) {
      if (i > 0) {
        measured[i] = 1;
        gaps[i] = g.x0 - right;
      }
      right = g.x1;
    } else if (k + 1 < info.size()) {
      // A mark drawn with its own advance pushes the edge when the next glyph
      // in content order starts where it ends.
      const float tolerance = 0.05f * text_detail::max_nan(g.h, 0.1f);
      if (std::fabs(g.x1 - info[k + 1].x0) <= tolerance && g.x1 > right) right = g.x1;
    }
  }

  // Dot leaders: runs of five or more equal glyphs without letters do not
  // count towards the threshold.
  const auto leader_text = [&](std::size_t i) { return !info[order[i]].has_word_stuff; };
  std::vector<float> samples;
  for (std::size_t i = 1; i < n; ++i) {
    if (!measured[i]) continue;
    const std::string_view text = info[order[i]].text;
    bool leader = info[order[i - 1]].text == text && leader_text(i);
    if (leader) {
      int around = 0;
      for (std::size_t j = i - 1; j-- > 0 && i - 1 - j <= 3 && info[order[j]].text == text;) ++around;
      for (std::size_t j = i + 1; j < n && j - i <= 3 && info[order[j]].text == text; ++j) ++around;
      leader = around >= 3;
    }
    if (!leader) samples.push_back(gaps[i]);
  }
  float threshold = 0;
  if (!samples.empty()) {
    std::sort(samples.begin(), samples.end(), [](float a, float b) { return total_less(a, b); });
    threshold = samples[samples.size() / 3];
    if (!(threshold >= 0)) threshold = 0;
  }
  threshold += 0.15f * line.height;

  std::vector<std::uint8_t> flags(n, 0);
  for (std::size_t i = 1; i < n; ++i) {
    if (!measured[i]) continue;
    const GlyphInfo& p = info[ctx.base[order[i - 1]]];
    const GlyphInfo& q = info[order[i]];
    const float g = gaps[i];
    const auto complex_mark = [](const GlyphInfo& x) { return x.all_nsm && !x.has_rtl && x.has_complex; };
    if (p.has_cjk && q.has_cjk && g < 0.5f * line.height) continue;
    if ((complex_mark(p) || complex_mark(q)) && g < 0.6f * line.height) continue;
    if (!(g > threshold) && !std::binary_search(wraps.begin(), wraps.end(), order[i])) continue;
    if (p.blank || q.blank) continue;
    if (p.last_white || q.first_white) continue;
    flags[i] = 1;
  }
  return flags;
}

}  // namespace pdfdrell::render::text_detail
