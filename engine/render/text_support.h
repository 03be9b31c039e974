// Small operations the text extraction and search call: the whole-word test,
// the text of a run of glyphs, the choice of the first well-formed
// quadrilateral, and the character classes, search form, duplicate-run test
// and group frames of the page-text layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/page_text.h"

namespace pdfdrell::render {

// 0: the glyphs are on different lines (or an index has no line; the flag is
// set), 1: the tested glyph shows a visible character, 2: it shows nothing.
int glyph_word_check(const PageText& text, std::size_t reference, std::size_t tested,
                     bool& break_seen);

// The glyphs' texts joined; a space before a glyph that is flagged, has no
// flag, or does not follow the previous one taken.
std::string glyph_run_text(const PageText& text, std::span<const std::size_t> indices);

using Point = std::array<float, 2>;
using Quad = std::array<Point, 4>;

// The first quadrilateral with a corner triple that is not collinear within
// 0.01 of its longest side.
std::optional<Quad> first_proper_quad(std::span<const Quad> quads);

// ---- page-text layout ----

bool is_word_character(char32_t c);
// 0 left-to-right letters, 1 right-to-left letters or digits, 2 neutral.
int text_direction_kind(std::string_view utf8);
// Ligatures expanded; lowered with full Unicode case mapping unless
// case-sensitive.
std::string search_form(bool case_sensitive, std::string_view utf8);
// Ligatures U+FB00 to U+FB06 spelled out.
std::string normalise_glyph_text(std::string_view utf8);

// One kept glyph as the layout sees it.
struct LayoutGlyph {
  std::string text;
  Quad quad{};                     // corners, first edge along the writing direction
  std::array<float, 4> box{};      // x0, y0, x1, y1
};

struct RunKey {
  std::uint64_t run = 0;
  std::int32_t cell_x = 0, cell_y = 0;
  friend bool operator==(const RunKey&, const RunKey&) = default;
};
struct RunKeyHash {
  std::size_t operator()(const RunKey& k) const noexcept;
};
struct GlyphRange {
  std::size_t begin = 0, end = 0;
};
// Candidate runs by cell, chained: `first` gives a chain's head, `next` the
// candidate after each one.
struct RunGrid {
  std::unordered_map<RunKey, std::size_t, RunKeyHash> first;
  std::vector<GlyphRange> runs;
  std::vector<std::optional<std::size_t>> next;
};

bool is_duplicate_run(const RunGrid& grid, std::span<const LayoutGlyph> glyphs, GlyphRange reference,
                      RunKey cell, std::int32_t dx, std::int32_t dy, std::uint64_t& budget);

using Box = std::array<float, 4>;

// The boxes turned into the frame in which a group of direction class
// `direction` reads left to right, on a page of width w and height h.
std::vector<Box> upright_group_boxes(int direction, float w, float h, std::span<const Box> boxes);

// Boxes measured along and across the writing direction: one common unit
// direction for all, or (without one) each glyph's own, laid one after the
// other on a straight line.
std::vector<Box> straightened_group_boxes(std::span<const Quad> quads,
                                          std::optional<std::array<double, 2>> common_direction,
                                          std::span<const std::array<double, 2>> own_directions);

// Moves laid-out glyphs into `page`: per entry the source index, its line
// offset and its space-before flag. A glyph already taken is skipped.
void append_laid_out_group(PageText& page, std::vector<std::optional<PageGlyph>>& source,
                           std::span<const std::size_t> order,
                           std::span<const std::uint32_t> line_offsets,
                           std::span<const bool> space_before);

}  // namespace pdfdrell::render
