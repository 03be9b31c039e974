#include "engine/render/text_device.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/cos/text_string.h"

namespace pdfdrell::render {
namespace {

bool text_debug() {
  static const bool on = std::getenv("PDFDRELL_TEXT_DEBUG") != nullptr;
  return on;
}

std::string matrix_text(const Matrix6& m) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "[%g, %g, %g, %g, %g, %g]", m[0], m[1], m[2], m[3], m[4], m[5]);
  return buf;
}

bool only_controls(std::string_view utf8) {
  // Control characters are one or two bytes: U+0000-U+001F, U+007F-U+009F.
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 || b == 0x7F) {
      ++i;
    } else if (b == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

std::array<double, 2> map(const Matrix6& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

bool exclusion_open(const TextDeviceState& d) { return d.exclusion_depth.has_value(); }

}  // namespace

void record_text_glyph(TextDeviceState& d, const GlyphFacts& glyph, const Matrix6& t,
                       const Matrix6& g, GlyphDrawMode mode) {
  if (exclusion_open(d) || (d.exclude_figures && mode == GlyphDrawMode::Invisible)) {
    if (d.span) d.span->held_excluded = true;
    return;
  }
  const char* kind = glyph.type3 ? "t3" : "ol";
  std::string text;
  if (!glyph.unicode) {
    if (!d.span) {
      if (text_debug()) std::fprintf(stderr, "NOUNICODE %s %s\n", kind, matrix_text(t).c_str());
      return;
    }
  } else {
    text = *glyph.unicode;
    if (!d.span && only_controls(text)) return;
  }
  text = normalise_glyph_text(text);
  if (text_debug()) {
    std::fprintf(stderr, "%s \"%s\" transform=%s glyph_transform=%s\n", kind, text.c_str(),
                 matrix_text(t).c_str(), matrix_text(g).c_str());
  }

  const auto origin = map(t, g[4], g[5]);
  // The linear part of glyph space to device space.
  const double a = g[0] * t[0] + g[1] * t[2], b = g[0] * t[1] + g[1] * t[3];
  const double c = g[2] * t[0] + g[3] * t[2], dd = g[2] * t[1] + g[3] * t[3];

  double w;
  if (glyph.type3) {
    w = glyph.code < 256 && finite_positive(glyph.type3_width) ? glyph.type3_width : 600;
  } else {
    w = glyph.pdf_width ? *glyph.pdf_width : glyph.program_advance.value_or(NAN);
    if (!finite_positive(w)) w = std::fmax(glyph.outline_width, 500);
  }

  double dx = a, dy = b;
  if (glyph.vertical) {
    dx = -c;
    dy = -dd;
  }
  auto corner = [&](double x, double y) {
    return Point{static_cast<float>(origin[0] + a * x + c * y),
                 static_cast<float>(origin[1] + b * x + dd * y)};
  };
  TextGlyph out;
  out.text = std::move(text);
  out.quad = glyph.vertical ? Quad{corner(0, 800), corner(0, -200), corner(w, -200), corner(w, 800)}
                            : Quad{corner(0, -200), corner(w, -200), corner(w, 800), corner(0, 800)};
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point& p : out.quad) {
    x0 = std::fmin(x0, p[0]);
    y0 = std::fmin(y0, p[1]);
    x1 = std::fmax(x1, p[0]);
    y1 = std::fmax(y1, p[1]);
  }
  out.box = {x0, y0, x1, y1};
  bool finite = true;
  for (const Point& p : out.quad) finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]);
  if (!finite || x1 - x0 > 10000 || y1 - y0 > 10000) return;
  const DeviceArea& area = d.page_area;
  const bool overlaps = std::fmin(double{x1}, area.x1) - std::fmax(double{x0}, area.x0) > 0 &&
                        std::fmin(double{y1}, area.y1) - std::fmax(double{y0}, area.y0) > 0;
  if (!overlaps) {
    if (d.span) d.span->held_outside_page = true;
    return;
  }

  if (std::fabs(dx) >= std::fabs(dy)) {
    out.direction_class = dx >= 0 ? 0 : 2;
  } else {
    out.direction_class = dy > 0 ? 1 : 3;
  }
  const double length = std::hypot(dx, dy);
  if (length > 0 && std::isfinite(length)) {
    out.direction = {dx / length, dy / length};
  }
  out.direction32 = {static_cast<float>(out.direction[0]), static_cast<float>(out.direction[1])};
  (d.span ? d.span->glyphs : d.glyphs).push_back(std::move(out));
}

void begin_actual_text_span(TextDeviceState& d, ByteSpan text) {
  if (d.span || exclusion_open(d)) return;
  ReplacementSpan span;
  span.text = cos::decode_text_string(as_chars(text));
  span.depth = d.depth;
  d.span = std::move(span);
}

void begin_marked_content(TextDeviceState& d, std::string_view tag, bool has_mcid,
                          std::int32_t mcid) {
  if (d.depth) d.depth = *d.depth == UINT64_MAX ? std::nullopt : std::optional(*d.depth + 1);
  if (exclusion_open(d)) return;
  const bool table = tag == "TD" || tag == "TH" || tag == "TR" || tag == "Table" ||
                     tag == "TBody" || tag == "THead" || tag == "TFoot";
  const bool excluded = (d.exclude_tables && table) || (d.exclude_code && tag == "Code") ||
                        (d.exclude_figures && tag == "Figure") ||
                        (has_mcid && d.excluded_mcids.contains(mcid));
  // An exclusion begun at an invalid depth never lifts: it holds to the end.
  if (excluded) d.exclusion_depth = d.depth.value_or(UINT64_MAX);
}

void note_image_in_span(TextDeviceState& d, std::uint32_t width, std::uint32_t height,
                        const Matrix6& t) {
  if (!d.span) return;
  const std::array<double, 2> corners[] = {map(t, 0, 0), map(t, width, 0), map(t, width, height),
                                           map(t, 0, height)};
  DeviceArea box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& p : corners) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
    box = {std::fmin(box.x0, p[0]), std::fmin(box.y0, p[1]), std::fmax(box.x1, p[0]),
           std::fmax(box.y1, p[1])};
  }
  record_graphics_box(d, box, t[0], t[1], exclusion_open(d) || d.hidden_content);
}

void path_device_bounds(TextDeviceState& d, std::span<const std::array<double, 2>> points,
                        const Matrix6& t) {
  if (!d.span) return;
  DeviceArea box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  bool any = false;
  for (const auto& point : points) {
    const auto p = map(t, point[0], point[1]);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
    any = true;
    box = {std::fmin(box.x0, p[0]), std::fmin(box.y0, p[1]), std::fmax(box.x1, p[0]),
           std::fmax(box.y1, p[1])};
  }
  if (any) record_graphics_box(d, box, t[0], t[1], exclusion_open(d));
}

void record_graphics_box(TextDeviceState& d, DeviceArea box, double a, double b, bool hidden) {
  if (!d.span) return;
  auto clip = [&box](const DeviceArea& c) {
    box = {std::fmax(box.x0, c.x0), std::fmax(box.y0, c.y0), std::fmin(box.x1, c.x1),
           std::fmin(box.y1, c.y1)};
  };
  clip(d.page_area);
  if (!d.clips.empty()) clip(d.clips.back());
  if (!(box.x1 > box.x0) || !(box.y1 > box.y0)) return;
  ReplacementSpan& span = *d.span;
  if (hidden) {
    span.held_hidden = true;
    return;
  }
  if (!span.extent_direction) {
    const double length = std::hypot(a, b);
    span.extent_direction = length > 0 && std::isfinite(length)
                                ? std::array<double, 2>{a / length, b / length}
                                : std::array<double, 2>{1, 0};
  }
  const auto [e, f] = *span.extent_direction;
  for (const auto& [x, y] : {std::array<double, 2>{box.x0, box.y0}, {box.x1, box.y0},
                            {box.x1, box.y1}, {box.x0, box.y1}}) {
    const double along = x * e + y * f, across = y * e - x * f;
    span.along_min = std::fmin(span.along_min, along);
    span.along_max = std::fmax(span.along_max, along);
    span.across_min = std::fmin(span.across_min, across);
    span.across_max = std::fmax(span.across_max, across);
  }
}

}  // namespace pdfdrell::render
