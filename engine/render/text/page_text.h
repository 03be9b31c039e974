// The text of one page as the rest of the program reads it: the page's glyphs
// in reading order with their boxes, the text line of every glyph and where
// word spaces fall. Built once by a text extraction, then frozen and shared
// (std::shared_ptr<const PageText>); every query below only reads it, takes no
// lock and never fails: an index or range outside the page gives an empty
// answer.
//
// Coordinates are page-text coordinates: points from the top-left corner of
// the displayed (rotated) page, x to the right, y downward, in PDF units times
// the page's user unit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::render {

struct TextPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

// Left, top, right, bottom.
struct TextRect {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const TextRect&, const TextRect&) = default;
};

struct PageGlyph {
  // Usually one character; several for a ligature or for a replacement text
  // standing for a whole span. Holds at least one character that is not a
  // control character, and never a ligature character U+FB00 to U+FB06.
  std::string text;
  TextRect bbox;  // the axis-aligned box around quad
  // The glyph as drawn: p0 to p1 runs along the reading direction, p0-p3 is
  // the edge where reading enters the glyph.
  std::array<TextPoint, 4> quad{};
  TextPoint direction{1, 0};  // unit vector of the reading direction
};

// A half-open range of glyph indices.
struct TextRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

inline void PrintTo(const TextRange& r, std::ostream* os) { *os << '[' << r.start << ", " << r.end << ')'; }

// A word: its first and last glyph, both included.
struct GlyphWord {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  friend bool operator==(const GlyphWord&, const GlyphWord&) = default;
};

struct PageText {
  std::vector<PageGlyph> glyphs;  // reading order
  // One entry per glyph: its text line. Glyphs of one line follow each other.
  std::vector<std::uint32_t> lines;
  // One entry per glyph, 0 or 1: a word space comes before the glyph.
  std::vector<std::uint8_t> space_before;
  // The interpreter reported that part of the content could not be read.
  bool incomplete = false;

  // The estimate the render pool charges for holding this record.
  std::uint64_t storage_bytes() const noexcept;

  // The text of glyphs [start, end): one space where a space comes before a
  // glyph on its line, one "\n" at every change of line.
  std::string text_range(std::uint64_t start, std::uint64_t end) const;
  std::string text() const { return text_range(0, glyphs.size()); }

  // One rectangle per stretch of consecutive glyphs of the range on one line.
  std::vector<TextRect> range_rects(std::uint64_t start, std::uint64_t end) const;

  // The first glyph whose box holds the point (edges included).
  std::optional<std::uint64_t> glyph_at(float x, float y) const;
  // The glyph under the point, or the nearest one (vertical distance weighs
  // three times the horizontal); none only for a page without glyphs.
  std::optional<std::uint64_t> nearest_glyph(float x, float y) const;
  // The word around glyph i: up to a space, a change of line or a blank glyph.
  std::optional<GlyphWord> word_at(std::uint64_t i) const;

  // The occurrences of `query` in page order, as glyph ranges. Case folding,
  // ligatures, white space, line joins, hyphenation and CJK wraps as the find
  // bar expects them.
  std::vector<TextRange> search(std::string_view query, bool case_sensitive, bool whole_words,
                                 std::uint64_t max_results) const;

  // Column selection: the glyphs whose box centre lies in the rectangle (either
  // pair of opposite corners), ascending.
  std::vector<std::uint64_t> glyphs_in_rect(const TextRect& rect) const;
  // The selection as rows of tab-separated cells.
  std::string column_text(std::span<const std::uint64_t> indices) const;
  // One rectangle per stretch of consecutive indices on one line.
  std::vector<TextRect> glyph_rects(std::span<const std::uint64_t> indices) const;
  // The texts of the listed glyphs, a space between two unless the second
  // directly follows the first without a space-before flag.
  std::string glyphs_text(std::span<const std::uint64_t> indices) const;

  // Whether glyph i lies on the line of glyph r: 0 other line, 1 with
  // something visible, 2 with nothing visible (empty, invisible characters or
  // variation selectors only).
  int visible_glyph_on_line(std::uint64_t i, std::uint64_t r) const;
};

}  // namespace pdfdrell::render
