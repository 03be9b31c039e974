// The reading order of one group of glyphs: duplicate glyphs and lines
// dropped, lines built and merged, blocks ordered column by column, each
// line's glyphs ordered with their word spaces, right-to-left lines turned
// into logical order, and side-by-side one-line blocks joined into one line.
#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/reading_order.h"

#include <cmath>
#include <limits>

#include "engine/render/text/detail/reading_order_internal.h"

namespace pdfdrell::render {

using namespace text_detail;

ReadingOrder compute_reading_order(std::span<const PageGlyph> glyphs) {
  std::vector<std::string_view> texts;
  std::vector<TextRect> boxes;
  texts.reserve(glyphs.size());
  boxes.reserve(glyphs.size());
  for (const PageGlyph& g : glyphs) {
    texts.push_back(g.text);
    boxes.push_back(g.bbox);
  }
  return order_glyphs(texts, boxes);
}

ReadingOrder text_detail::order_glyphs(std::span<const std::string_view> texts,
                                       std::span<const TextRect> boxes) {
  ReadingOrder out;
  if (texts.empty()) return out;
  OrderContext ctx = keep_distinct_glyphs(texts, boxes);
  std::vector<TextLine> lines = build_lines(ctx);
  drop_duplicate_lines(ctx, lines);
  merge_line_fragments(lines);
  const std::vector<std::vector<std::size_t>> blocks = order_blocks(lines);

  out.order.reserve(ctx.kept.size());
  out.lines.reserve(ctx.kept.size());
  out.space_before.reserve(ctx.kept.size());
  std::uint32_t running = 0;
  const TextLine* previous = nullptr;
  std::size_t previous_block_size = 0;
  bool previous_rtl = false;
  std::uint32_t previous_number = 0;
  for (const auto& block : blocks) {
    for (std::size_t j = 0; j < block.size(); ++j) {
      const TextLine& line = lines[block[j]];
      LineOrder ordered = order_line_glyphs(ctx, line);
      const bool rtl = line_has_rtl(ctx, ordered.glyphs);
      if (rtl) fix_rtl_spaces(ctx, ordered.glyphs);
      std::vector<std::uint8_t> flags = word_space_flags(ctx, line, ordered.glyphs, ordered.wraps);
      if (rtl) reorder_rtl_line(ctx, ordered.glyphs, flags);

      // Table cells and text broken into runs: a one-line block beside the
      // previous line on its baseline continues that line.
      bool joined = false;
      if (j == 0 && previous && !rtl && !previous_rtl && !flags.empty()) {
        const TextLine& prev = *previous;
        const float gap = line.x0 - prev.x1;
        const float hmin = text_detail::min_nan(prev.height, line.height);
        const float hmax = text_detail::max_nan(prev.height, line.height);
        const bool shapes = previous_block_size == 1
                                ? (prev.width() < 8 * prev.height || block.size() == 1)
                                : block.size() == 1;
        const float baseline_prev = prev.y1 - 0.2f * prev.height;
        const float baseline_cur = line.y1 - 0.2f * line.height;
        joined = shapes && -0.15f * hmin < gap && gap < 8 * hmax &&
                 std::fabs(baseline_prev - baseline_cur) < 0.2f * hmin;
        if (joined) flags[0] = gap > 0.15f * hmin ? 1 : 0;
      }
      std::uint32_t number = previous_number;
      if (!joined) {
        number = running;
        if (running < std::numeric_limits<std::uint32_t>::max()) ++running;
      }
      for (std::size_t i = 0; i < ordered.glyphs.size(); ++i) {
        out.order.push_back(ctx.kept[ordered.glyphs[i]]);
        out.lines.push_back(number);
        out.space_before.push_back(flags[i]);
      }
      previous = &line;
      previous_block_size = block.size();
      previous_rtl = rtl;
      previous_number = number;
    }
  }
  return out;
}

}  // namespace pdfdrell::render
