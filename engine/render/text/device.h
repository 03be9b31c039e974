// The text device: what the page interpreter reports while it reads a page
// (glyphs, images, paths, clips, marked content) recorded as glyphs with their
// Unicode text and boxes on the displayed page, ready to be put in reading
// order. The interpreter feeds it on the extracting thread, in content order;
// nothing here knows the interpreter.
//
// Feeding order for the interpreter's adapter: build a TextDevice from the
// page's TextPageFrame (its `to_page` is the initial transform), call the
// callbacks while interpreting the page content and then the annotation
// appearances, call close_replacement_span() after each of the two, report a
// cut-short page with mark_incomplete(), and take the PageText from finish().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/expected.h"
#include "engine/render/text/drawn_extent.h"
#include "engine/render/text/page_frame.h"
#include "engine/render/text/page_text.h"

namespace pdfdrell::render {

// What a text extraction leaves out. The defaults leave out nothing.
struct TextExtractionOptions {
  std::unordered_set<std::uint32_t> excluded_mcids;
  bool exclude_tables = false;   // content tagged TD, TH, TR, Table, THead, TBody, TFoot
  bool exclude_code = false;     // content tagged Code
  // Content tagged Figure, invisible text (render mode 3, as OCR layers use)
  // and images inside replacement-text spans.
  bool exclude_images = false;
  // A replacement-text span that drew no glyph yields no text.
  bool glyph_text_only = false;
};

// One recorded glyph, before reading order.
struct DeviceGlyph {
  double dir_x = 1;  // the reading direction in 64 bits
  double dir_y = 0;
  std::uint8_t code = 0;  // 0 along +x, 1 along +y (down), 2 along -x, 3 along -y
  PageGlyph glyph;
};

enum class GlyphKind : std::uint8_t { Outline, Type3 };

// One glyph that a text-showing operation draws.
struct GlyphEvent {
  GlyphKind kind = GlyphKind::Outline;
  // The font's Unicode text for the glyph (ToUnicode map or encoding); absent
  // when the font gives none.
  std::optional<std::string> unicode;
  // The current transform (user space to the displayed page, the page frame's
  // initial transform included) and the glyph transform (one em of glyph
  // space to user space: font size, text matrix, rise, scaling).
  TextMatrix transform;
  TextMatrix glyph_transform;
  bool vertical = false;         // vertical writing mode
  bool invisible = false;        // text render mode 3
  std::uint32_t code = 0;        // the character code (Type 3 widths exist up to 255)
  // Widths in 1/1000 em: what the font gives for the glyph (for Type 3 the
  // width of the code), and the width of the glyph outline's bounding box.
  std::optional<double> font_width;
  std::optional<double> outline_width;
};

// The advance width in 1/1000 em that a glyph's box gets.
double glyph_advance_width(const GlyphEvent& glyph);

// One replacement-text span whose glyphs were merged into one glyph.
struct SpanRecord {
  bool merged = false;          // the merged glyph went into the device's list
  std::size_t glyph_index = 0;  // its position there when merged
  std::string text;             // the replacement text
  // The text and box of each of the span's glyphs with a visible character.
  std::vector<std::pair<std::string, TextRect>> source_glyphs;
};

// One glyph with `text` covering `glyphs` when they stand on one line in one
// direction; none otherwise.
std::optional<DeviceGlyph> merge_span_glyphs(std::span<const DeviceGlyph> glyphs, std::string text);

// Gives runs that repeat a merged span's glyphs at the same place (content
// drawn twice, once inside the span and once outside) the span's text.
std::vector<DeviceGlyph> apply_replacements_to_repeats(std::vector<DeviceGlyph> glyphs,
                                                       const std::vector<SpanRecord>& records);

// Where PDFDRELL_TEXT_DEBUG lines go; empty for none.
using TextDebugWriter = std::function<void(std::string_view line)>;
// Standard error when PDFDRELL_TEXT_DEBUG is present (read once per process).
TextDebugWriter default_text_debug_writer();

inline constexpr std::string_view kMixedExclusion =
    "a replacement text span mixes included and excluded content; disable the exclusions to count "
    "this page";

class TextDevice {
 public:
  TextDevice(const TextPageFrame& frame, TextExtractionOptions options,
             TextDebugWriter debug = default_text_debug_writer());

  void draw_glyph(const GlyphEvent& glyph);
  // The image's unit square through `image_to_page`.
  void draw_image(const TextMatrix& image_to_page);
  // A filled or stroked path: its points on the displayed page (end and
  // control points) and the x axis (a, b) of its transform.
  void draw_path(std::span<const PointD> page_points, double a, double b);
  // A clip's bounding box on the displayed page; pop at the matching restore.
  void push_clip(const BoxD& box);
  void pop_clip();
  // BMC and BDC. For a BDC with ActualText call begin_replacement_text right
  // after this, with the string's bytes.
  void begin_marked_content(std::string_view tag, std::optional<std::uint32_t> mcid);
  void begin_replacement_text(std::string_view actual_text);
  void end_marked_content();
  // The interpreter reported content it could not read, or the page was cut short.
  void mark_incomplete() { incomplete_ = true; }
  // Closes a span still open: after the page content and after the annotations.
  void close_replacement_span();

  // The page's text in reading order, or the mixed-exclusion error.
  Expected<PageText, std::string> finish();

  const std::vector<DeviceGlyph>& glyphs() const noexcept { return glyphs_; }
  const std::vector<SpanRecord>& spans() const noexcept { return spans_; }
  std::size_t clip_depth() const noexcept { return clip_boxes_.size(); }
  std::uint32_t depth() const noexcept { return depth_; }
  bool suppressing() const noexcept { return suppressing_; }
  bool mixed_exclusion() const noexcept { return mixed_exclusion_; }
  // Images only matter to the text while a replacement-text span is open;
  // the interpreter need not decode them otherwise.
  bool replacement_open() const noexcept { return open_span_.has_value(); }

 private:
  struct OpenSpan {
    std::string text;
    std::uint32_t depth = 0;
    std::vector<DeviceGlyph> glyphs;
  };

  std::optional<BoxD> clip_top() const;
  void add_span_drawing(const BoxD& box, double a, double b, bool suppressed);

  DrawnExtent extent_;
  bool suppressing_ = false;
  std::uint32_t suppress_depth_ = 0;
  std::vector<DeviceGlyph> glyphs_;
  std::vector<BoxD> clip_boxes_;
  std::vector<SpanRecord> spans_;
  std::optional<OpenSpan> open_span_;
  TextExtractionOptions options_;
  std::uint32_t depth_ = 0;
  BoxD page_box_;
  float width_;
  float height_;
  DrawnExtent::SpanFlags drawing_flags_;
  bool glyph_suppressed_ = false;
  bool glyph_outside_page_ = false;
  bool mixed_exclusion_ = false;
  bool incomplete_ = false;
  TextDebugWriter debug_;
};

// A 64-bit float as the debug lines write it: the shortest text that reads
// back to the same value, with at least one digit after the point, in
// exponent form at or above 1e16 and below 1e-4 (0 excepted).
std::string format_debug_number(double v);
std::string format_debug_matrix(const TextMatrix& m);

}  // namespace pdfdrell::render
