#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/device.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/cos/text_string.h"
#include "engine/render/text/assembly.h"
#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/ligatures.h"

namespace pdfdrell::render {

using text_detail::has_visible_char;

namespace {

std::uint8_t direction_code(double dx, double dy) {
  if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0 ? 0 : 2;
  return dy > 0 ? 1 : 3;
}

TextRect bounds_of(const std::array<TextPoint, 4>& q) {
  TextRect r{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const TextPoint& p : q) {
    r.x0 = text_detail::min_nan(r.x0, p.x);
    r.y0 = text_detail::min_nan(r.y0, p.y);
    r.x1 = text_detail::max_nan(r.x1, p.x);
    r.y1 = text_detail::max_nan(r.y1, p.y);
  }
  return r;
}

bool is_table_tag(std::string_view tag) {
  return tag == "TD" || tag == "TH" || tag == "TR" || tag == "Table" || tag == "THead" ||
         tag == "TBody" || tag == "TFoot";
}

}  // namespace

double glyph_advance_width(const GlyphEvent& glyph) {
  if (glyph.kind == GlyphKind::Type3) {
    if (glyph.code <= 255 && glyph.font_width && std::isnormal(*glyph.font_width) &&
        *glyph.font_width > 0)
      return *glyph.font_width;
    return 600;
  }
  if (glyph.font_width && std::isfinite(*glyph.font_width)) return *glyph.font_width;
  const double outline =
      glyph.outline_width && std::isfinite(*glyph.outline_width) ? *glyph.outline_width : 0;
  return text_detail::max_nan(outline, 500.0);
}

std::string format_debug_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  const double mag = std::fabs(v);
  if (mag >= 1e16 || mag < 1e-4) {
    // Shortest digits, then laid out as d[.ddd]e[-]x.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = s.find('e');
    std::string out(s.substr(0, e));
    int exponent = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    out += 'e';
    out += std::to_string(exponent);
    return out;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string out(buf, r.ptr);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string format_debug_matrix(const TextMatrix& m) {
  return "[" + format_debug_number(m.a) + ", " + format_debug_number(m.b) + ", " +
         format_debug_number(m.c) + ", " + format_debug_number(m.d) + ", " +
         format_debug_number(m.e) + ", " + format_debug_number(m.f) + "]";
}

TextDebugWriter default_text_debug_writer() {
  static const bool enabled = std::getenv("PDFDRELL_TEXT_DEBUG") != nullptr;
  if (!enabled) return {};
  return [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  };
}

TextDevice::TextDevice(const TextPageFrame& frame, TextExtractionOptions options,
                       TextDebugWriter debug)
    : options_(std::move(options)),
      page_box_(frame.page_box),
      width_(frame.width),
      height_(frame.height),
      debug_(std::move(debug)) {}

void TextDevice::draw_glyph(const GlyphEvent& glyph) {
  if (suppressing_ || (options_.exclude_images && glyph.invisible)) {
    if (open_span_) glyph_suppressed_ = true;
    return;
  }
  const std::string_view kind = glyph.kind == GlyphKind::Type3 ? "t3" : "ol";
  const TextMatrix product = glyph.glyph_transform * glyph.transform;
  std::string text;
  if (!glyph.unicode) {
    if (!open_span_) {
      if (debug_) debug_("NOUNICODE " + std::string(kind) + " " + format_debug_matrix(product));
      return;
    }
  } else {
    if (!open_span_ && !has_visible_char(*glyph.unicode)) return;
    text = expand_ligatures(*glyph.unicode);
  }
  if (debug_) {
    debug_(std::string(kind) + " " + text_detail::quote_text(text) +
           " transform=" + format_debug_matrix(glyph.transform) +
           " glyph_transform=" + format_debug_matrix(glyph.glyph_transform));
  }

  const double w = glyph_advance_width(glyph);
  const TextMatrix m = TextMatrix{0.001, 0, 0, 0.001, 0, 0} * product;
  const PointD corners[2][4] = {
      {{0, -200}, {w, -200}, {w, 800}, {0, 800}},  // horizontal writing
      {{0, 800}, {0, -200}, {w, -200}, {w, 800}},  // vertical writing
  };
  DeviceGlyph g;
  for (std::size_t k = 0; k < 4; ++k) {
    const PointD p = apply(m, corners[glyph.vertical ? 1 : 0][k]);
    g.glyph.quad[k] = {static_cast<float>(p.x), static_cast<float>(p.y)};
  }
  double dx = glyph.vertical ? -product.c : product.a;
  double dy = glyph.vertical ? -product.d : product.b;
  const double length = std::hypot(dx, dy);
  if (length > 0 && length < INFINITY) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1, dy = 0;
  }
  g.dir_x = dx;
  g.dir_y = dy;
  g.code = direction_code(dx, dy);
  g.glyph.direction = {static_cast<float>(dx), static_cast<float>(dy)};
  g.glyph.bbox = bounds_of(g.glyph.quad);
  const TextRect& b = g.glyph.bbox;
  for (const TextPoint& p : g.glyph.quad)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // Touching edges do not overlap.
  const bool overlaps = b.x0 < page_box_[2] && b.x1 > page_box_[0] && b.y0 < page_box_[3] &&
                        b.y1 > page_box_[1];
  if (!overlaps) {
    if (open_span_) glyph_outside_page_ = true;
    return;
  }
  if (b.x1 - b.x0 > 10000 || b.y1 - b.y0 > 10000) return;
  g.glyph.text = std::move(text);
  if (open_span_) {
    open_span_->glyphs.push_back(std::move(g));
  } else {
    glyphs_.push_back(std::move(g));
  }
}

std::optional<BoxD> TextDevice::clip_top() const {
  if (clip_boxes_.empty()) return std::nullopt;
  return clip_boxes_.back();
}

void TextDevice::add_span_drawing(const BoxD& box, double a, double b, bool suppressed) {
  extent_.add_drawing(box, a, b, suppressed, page_box_, clip_top(), drawing_flags_);
}

void TextDevice::draw_image(const TextMatrix& m) {
  if (!open_span_) return;
  const PointD unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  BoxD box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const PointD& u : unit) {
    const PointD p = apply(m, u);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    box = {text_detail::min_nan(box[0], p.x), text_detail::min_nan(box[1], p.y), text_detail::max_nan(box[2], p.x),
           text_detail::max_nan(box[3], p.y)};
  }
  add_span_drawing(box, m.a, m.b, suppressing_ || options_.exclude_images);
}

void TextDevice::draw_path(std::span<const PointD> points, double a, double b) {
  if (!open_span_) return;
  BoxD box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  bool any = false;
  for (const PointD& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    box = {text_detail::min_nan(box[0], p.x), text_detail::min_nan(box[1], p.y), text_detail::max_nan(box[2], p.x),
           text_detail::max_nan(box[3], p.y)};
    any = true;
  }
  if (any) add_span_drawing(box, a, b, suppressing_);
}

void TextDevice::push_clip(const BoxD& box) {
  BoxD b = box;
  if (!clip_boxes_.empty()) {
    const BoxD& top = clip_boxes_.back();
    b = {text_detail::max_nan(b[0], top[0]), text_detail::max_nan(b[1], top[1]), text_detail::min_nan(b[2], top[2]),
         text_detail::min_nan(b[3], top[3])};
  }
  clip_boxes_.push_back(b);
}

void TextDevice::pop_clip() {
  if (!clip_boxes_.empty()) clip_boxes_.pop_back();
}

void TextDevice::begin_marked_content(std::string_view tag, std::optional<std::uint32_t> mcid) {
  if (depth_ < UINT32_MAX) ++depth_;
  if (suppressing_) return;
  const bool leave_out =
      (options_.exclude_tables && is_table_tag(tag)) || (options_.exclude_code && tag == "Code") ||
      (options_.exclude_images && tag == "Figure") ||
      (mcid && !options_.excluded_mcids.empty() && options_.excluded_mcids.contains(*mcid));
  if (leave_out) {
    suppressing_ = true;
    suppress_depth_ = depth_;
  }
}

void TextDevice::begin_replacement_text(std::string_view actual_text) {
  if (open_span_ || suppressing_) return;
  // Replacement texts keep the record's promise of no ligature characters.
  open_span_ = OpenSpan{expand_ligatures(cos::decode_text_string(actual_text)), depth_, {}};
}

void TextDevice::end_marked_content() {
  if (open_span_ && depth_ == open_span_->depth) close_replacement_span();
  if (suppressing_ && depth_ == suppress_depth_) suppressing_ = false;
  if (depth_ > 0) --depth_;
}

void TextDevice::close_replacement_span() {
  if (!open_span_) return;
  OpenSpan span = std::move(*open_span_);
  open_span_.reset();
  const DrawnExtent extent = extent_;
  const DrawnExtent::SpanFlags drawing = drawing_flags_;
  const bool glyph_suppressed = glyph_suppressed_;
  const bool glyph_outside = glyph_outside_page_;
  extent_ = DrawnExtent{};
  drawing_flags_ = {};
  glyph_suppressed_ = glyph_outside_page_ = false;

  const auto append_visible = [&](std::vector<DeviceGlyph>& glyphs) {
    for (DeviceGlyph& g : glyphs)
      if (has_visible_char(g.glyph.text)) glyphs_.push_back(std::move(g));
  };

  if (glyph_suppressed) {
    if (!span.glyphs.empty()) mixed_exclusion_ = true;
    return;
  }
  if (glyph_outside) {
    append_visible(span.glyphs);
    return;
  }
  if (span.glyphs.empty() && !options_.glyph_text_only && extent.started &&
      extent.along_max - extent.along_min <= 10000 &&
      extent.across_max - extent.across_min <= 10000) {
    // The drawings' rectangle back on the page.
    const auto corner = [&](double along, double across) {
      return TextPoint{static_cast<float>(along * extent.ux - across * extent.uy),
                       static_cast<float>(along * extent.uy + across * extent.ux)};
    };
    DeviceGlyph g;
    g.glyph.quad = {corner(extent.along_min, extent.across_max),
                    corner(extent.along_max, extent.across_max),
                    corner(extent.along_max, extent.across_min),
                    corner(extent.along_min, extent.across_min)};
    bool finite = true;
    for (const TextPoint& p : g.glyph.quad) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    if (finite) {
      if (drawing.suppressed_drawing_seen) {
        mixed_exclusion_ = true;
        return;
      }
      if (drawing.drawing_outside_page) return;
      g.dir_x = extent.ux;
      g.dir_y = extent.uy;
      g.code = extent.quadrant;
      g.glyph.direction = {static_cast<float>(extent.ux), static_cast<float>(extent.uy)};
      g.glyph.bbox = bounds_of(g.glyph.quad);
      span.glyphs.push_back(std::move(g));
    }
  }

  std::optional<DeviceGlyph> merged = merge_span_glyphs(span.glyphs, span.text);
  if (!merged) {
    append_visible(span.glyphs);
    return;
  }
  SpanRecord record;
  for (const DeviceGlyph& g : span.glyphs)
    if (has_visible_char(g.glyph.text)) record.source_glyphs.emplace_back(g.glyph.text, g.glyph.bbox);
  if (has_visible_char(span.text)) {
    record.merged = true;
    record.glyph_index = glyphs_.size();
    glyphs_.push_back(std::move(*merged));
  }
  record.text = std::move(span.text);
  spans_.push_back(std::move(record));
}

Expected<PageText, std::string> TextDevice::finish() {
  close_replacement_span();
  if (!spans_.empty()) glyphs_ = apply_replacements_to_repeats(std::move(glyphs_), spans_);
  if (mixed_exclusion_) return make_unexpected(std::string(kMixedExclusion));
  return assemble_page_text(std::move(glyphs_), width_, height_, incomplete_);
}

}  // namespace pdfdrell::render
