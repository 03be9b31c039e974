// The stages of compute_reading_order and what they share: the kept glyphs
// with their character classes, text lines and the script test.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/text/page_text.h"
#include "engine/render/text/reading_order.h"

namespace pdfdrell::render::text_detail {

// What the stages read of a glyph, worked out once.
struct GlyphInfo {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float h = 0.1f;  // max(y1 - y0, 0.1)
  std::string_view text;
  bool empty = true;
  bool all_nsm = false;       // non-empty, every character a non-spacing mark
  bool has_rtl = false;       // a character in the right-to-left ranges
  bool blank = true;          // empty or White_Space only
  bool first_white = false;   // first character is White_Space
  bool last_white = false;    // last character is White_Space
  bool has_cjk = false;       // a CJK character (word-space table)
  bool has_complex = false;   // a complex-script character
  bool has_word_stuff = false;  // a letter, a numeric character or White_Space

  float width() const noexcept { return x1 - x0; }
  float centre() const noexcept { return (y0 + y1) / 2; }
};

GlyphInfo glyph_info(std::string_view text, const TextRect& box);

// Something with a box and a height that the script test compares: a glyph
// or a text line.
struct Item {
  float x0, y0, x1, y1, h;
  float width() const noexcept { return x1 - x0; }
  float centre() const noexcept { return (y0 + y1) / 2; }
};

inline Item item_of(const GlyphInfo& g) { return {g.x0, g.y0, g.x1, g.y1, g.h}; }

// Whether the small item a is a superscript or subscript of the big item b.
bool is_script_of(const Item& a, const Item& b) noexcept;

// Whether cur is a combining mark that sits on prev.
bool is_combining_mark_of(const GlyphInfo& prev, const GlyphInfo& cur) noexcept;

struct Segment {
  std::size_t first = 0;
  std::size_t end = 0;
};

struct TextLine {
  std::size_t first = 0;  // main segment: kept positions [first, end)
  std::size_t end = 0;
  std::vector<Segment> extra;  // segments of lines merged into this one
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float height = 0;

  Item item() const noexcept { return {x0, y0, x1, y1, height}; }
  // The box and height alone, without segments.
  TextLine item_copy() const {
    TextLine l;
    l.first = first, l.end = end;
    l.x0 = x0, l.y0 = y0, l.x1 = x1, l.y1 = y1, l.height = height;
    return l;
  }
  float width() const noexcept { return x1 - x0; }
  float centre() const noexcept { return (y0 + y1) / 2; }
  void add_glyph_box(const Item& box, float s) noexcept;
  // Takes over `other`: its box, then its segments.
  void absorb(TextLine&& other);
};

// The glyphs that survive duplicate removal, in content order, with their
// bases (a combining mark shares the base of the glyph it sits on).
struct OrderContext {
  std::vector<std::size_t> kept;  // kept position -> input index
  std::vector<GlyphInfo> info;    // per kept position
  std::vector<std::size_t> base;  // per kept position
};

// compute_reading_order over texts and boxes given apart (same length), so
// that a caller with boxes in another frame copies no text.
ReadingOrder order_glyphs(std::span<const std::string_view> texts, std::span<const TextRect> boxes);

// Stage 1: duplicate glyphs, marks and lines (in creation order).
OrderContext keep_distinct_glyphs(std::span<const std::string_view> texts,
                                  std::span<const TextRect> boxes);
std::vector<TextLine> build_lines(OrderContext& ctx);

// Stage 2: repeated lines dropped, fragments and script lines merged.
void drop_duplicate_lines(const OrderContext& ctx, std::vector<TextLine>& lines);
void merge_line_fragments(std::vector<TextLine>& lines);

// Stage 3: blocks of lines (positions in the order they joined), then the
// blocks in reading order, each a list of line positions.
struct Block {
  std::vector<std::size_t> lines;
  float x0, y0, x1, y1;
  float width() const noexcept { return x1 - x0; }
  float height() const noexcept { return y1 - y0; }
};
std::vector<Block> group_blocks(const std::vector<TextLine>& lines);
std::vector<std::vector<std::size_t>> order_blocks(const std::vector<TextLine>& lines);

// Stage 4: the glyphs of one line left to right, and its wrap glyphs.
struct LineOrder {
  std::vector<std::size_t> glyphs;  // kept positions
  std::vector<std::size_t> wraps;   // kept positions, ascending
};
LineOrder order_line_glyphs(const OrderContext& ctx, const TextLine& line);

// Right-to-left lines.
bool line_has_rtl(const OrderContext& ctx, const std::vector<std::size_t>& order);
void fix_rtl_spaces(const OrderContext& ctx, std::vector<std::size_t>& order);
void reorder_rtl_line(const OrderContext& ctx, std::vector<std::size_t>& order,
                      std::vector<std::uint8_t>& flags);

// Word spaces of one ordered line.
std::vector<std::uint8_t> word_space_flags(const OrderContext& ctx, const TextLine& line,
                                           const std::vector<std::size_t>& order,
                                           const std::vector<std::size_t>& wraps);

}  // namespace pdfdrell::render::text_detail
