// The hooks of the text device that the page interpreter drives instead of a
// painter: one drawn glyph kept as a TextGlyph, replacement-text spans
// (/ActualText), marked content left out of the text, and images and paths
// drawn inside a span extending its extent.
//
// The interpreter side (which answers the glyph queries) is the text
// extraction's; these hooks take the answers as plain values.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/render/text_support.h"

namespace pdfdrell::render {

// a b c d e f; a point maps to (a x + c y + e, b x + d y + f).
using Matrix6 = std::array<double, 6>;

struct TextGlyph {
  std::string text;
  Quad quad{};
  std::array<float, 4> box{};  // x0, y0, x1, y1 of the quad
  std::array<double, 2> direction{1, 0};
  std::array<float, 2> direction32{1, 0};
  std::uint8_t direction_class = 0;  // 0 rightward, 1 upward, 2 leftward, 3 downward
};

// The interpreter's glyph draw modes, numbered as it numbers them.
enum class GlyphDrawMode : std::uint8_t {
  Clip = 0,
  FillClip = 1,
  StrokeClip = 2,
  Fill = 3,
  Stroke = 4,
  FillStroke = 5,
  Invisible = 6,  // text render mode 3
};

// What the interpreter knows of one drawn glyph.
struct GlyphFacts {
  bool type3 = false;
  std::uint32_t code = 0;
  std::optional<std::string> unicode;   // none: no Unicode for the glyph
  double type3_width = 0;               // the Type 3 font's width for the code
  std::optional<double> pdf_width;      // the PDF font's width for the glyph
  std::optional<double> program_advance;
  double outline_width = 0;             // width of the outline's bounding box
  bool vertical = false;                // a composite font writing vertically
};

struct ReplacementSpan {
  std::string text;
  std::optional<std::uint64_t> depth;
  std::vector<TextGlyph> glyphs;
  bool held_excluded = false;
  bool held_outside_page = false;
  bool held_hidden = false;
  // The extent of drawings in the span's writing-direction frame.
  std::optional<std::array<double, 2>> extent_direction;
  double along_min = INFINITY, along_max = -INFINITY;
  double across_min = INFINITY, across_max = -INFINITY;
};

struct DeviceArea {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct TextDeviceState {
  std::optional<std::uint64_t> exclusion_depth;  // where the excluded sequence began
  std::optional<std::uint64_t> depth = 0;        // none once it overflowed
  bool exclude_tables = false;
  bool exclude_code = false;
  bool exclude_figures = false;
  std::set<std::int32_t> excluded_mcids;
  std::optional<ReplacementSpan> span;
  bool hidden_content = false;  // a further hidden-content mark of the device
  DeviceArea page_area;
  std::vector<DeviceArea> clips;  // innermost last
  float page_width = 0, page_height = 0;
  std::vector<TextGlyph> glyphs;
};

void record_text_glyph(TextDeviceState& device, const GlyphFacts& glyph, const Matrix6& transform,
                       const Matrix6& glyph_transform, GlyphDrawMode mode);
void begin_actual_text_span(TextDeviceState& device, ByteSpan text);
void begin_marked_content(TextDeviceState& device, std::string_view tag, bool has_mcid,
                          std::int32_t mcid);
void note_image_in_span(TextDeviceState& device, std::uint32_t width, std::uint32_t height,
                        const Matrix6& transform);
void path_device_bounds(TextDeviceState& device, std::span<const std::array<double, 2>> points,
                        const Matrix6& transform);
// The graphics-extent recorder behind the two above.
void record_graphics_box(TextDeviceState& device, DeviceArea box, double a, double b, bool hidden);

}  // namespace pdfdrell::render
