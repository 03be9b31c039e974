// How edited page text looks in the editor: the style an edit starts from,
// classed from the document's font name, and the placement rules that keep
// the editor's rows on the page's own baselines and alignment.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/canvas/editor_state.h"

namespace pdfdrell::ui::canvas {

// The style of an edit from a PDF font name: monospace words first
// ("courier", "mono", "consolas", "menlo", "monaco", "lucida console"), then
// "sans", then serif words; bold and italic as given or by words in the
// name; the size rounded to one decimal.
EditTextStyle classify_font_name(std::string_view font_name, double size, const std::array<double, 3>& colour,
                                 bool bold, bool italic);

// What the editor reads of one text run of a paragraph on the page.
struct TextRunGeometry {
  std::string font_name;
  std::string font_key;
  double size = 0;
  std::array<double, 3> colour{0, 0, 0};
  bool bold = false, italic = false;
  std::array<double, 4> box{0, 0, 0, 0};  // min x, min y, max x, max y
  double baseline = 0;
  std::string text;
  std::vector<std::array<double, 2>> word_boxes;  // min x, max x
  double leading = 0, scale = 1;
};

// A piece of the paragraph's page text (bytes [begin, end)) and its run.
struct RunSplit {
  std::size_t begin = 0, end = 0;
  std::size_t run = 0;
};

// A paragraph of the page: its box, size, runs and lines (run indexes).
struct ParagraphGeometry {
  std::vector<RunSplit> split;
  double left = 0, right = 0, top = 0;
  double font_size = 12;
  bool one_size = false;
  double snap_value = 0;  // glyphs snap to the page only below 0.5
  std::vector<TextRunGeometry> runs;
  std::vector<std::vector<std::size_t>> lines;
};

// Whether the paragraph reads as centred: at least two lines whose left
// edges spread by more than half the font size, each line's runs centred
// within one font size of the box's centre.
bool paragraph_centred(const ParagraphGeometry& paragraph);

// The distance between rows, in points: the line-spacing factor when set;
// else from the page's baselines (the last two that differ), or a default.
double line_pitch(const ParagraphGeometry& paragraph, double current_size, double line_spacing,
                  bool single_line_text);

// A row's left offset in pixels (see the alignment codes of the edit).
float row_left_offset(std::optional<std::uint8_t> code, float wrap_width, float row_width, bool centred, float zoom,
                      double line_left, double paragraph_left);

// Where the page draws each character of an unchanged paragraph: left edge
// and width in pixels from the paragraph's left, or none. `advances` are the
// laid-out advance of each character (one per code point of `text`).
struct GlyphTarget {
  float left = 0, width = 0;
};
std::vector<std::optional<GlyphTarget>> page_glyph_targets(std::string_view text, std::span<const float> advances,
                                                           const ParagraphGeometry& paragraph, float zoom);

// The targets of one row of characters: white space without a target
// between two characters with targets spreads over the gap (width 0 at
// the row's ends). None when a character still has no target, a target is
// not finite, or one lies more than 0.01 pixel left of the one before.
std::optional<std::vector<GlyphTarget>> snap_row(std::span<const char32_t> characters,
                                                 std::span<const std::optional<GlyphTarget>> targets);

// Unicode white space as the snapping counts it.
bool snap_white_space(char32_t c);

}  // namespace pdfdrell::ui::canvas
