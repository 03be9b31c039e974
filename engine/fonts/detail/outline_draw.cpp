#include "engine/fonts/detail/outline_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts::detail {

namespace {

// A hostile glyph (deep composites, thousands of curves) must not grow
// without bound; real glyphs stay far below this.
constexpr std::size_t kMaxOutlinePoints = 1 << 20;
// Curves are cut until the chord stays within this many font units of the
// curve; 1/2000 em looks smooth at any size text is read at.
constexpr double kFlatnessEm = 0.0005;
constexpr int kMaxSegmentsPerCurve = 64;

struct Collector {
  double tolerance;  // font units
  std::vector<std::vector<OutlinePoint>> contours;
  std::size_t points = 0;
  bool overflow = false;
  double x = 0, y = 0;

  void add(double px, double py) {
    if (overflow) return;
    if (++points > kMaxOutlinePoints) {
      overflow = true;
      return;
    }
    if (contours.empty()) contours.emplace_back();
    contours.back().push_back({px, py});
    x = px;
    y = py;
  }
  int segments_for(double deviation) const {
    if (!(deviation > tolerance)) return 1;
    double n = std::ceil(std::sqrt(deviation / tolerance));
    return static_cast<int>(std::min<double>(n, kMaxSegmentsPerCurve));
  }
};

Collector& collector(void* data) { return *static_cast<Collector*>(data); }

void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float to_x, float to_y, void*) {
  Collector& c = collector(data);
  if (c.contours.empty() || !c.contours.back().empty()) c.contours.emplace_back();
  c.add(to_x, to_y);
}

void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float to_x, float to_y, void*) {
  collector(data).add(to_x, to_y);
}

void quadratic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy,
                  float to_x, float to_y, void*) {
  Collector& c = collector(data);
  double x0 = c.x, y0 = c.y;
  double deviation = std::hypot(x0 - 2 * cx + to_x, y0 - 2 * cy + to_y) / 4;
  int n = c.segments_for(deviation);
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    c.add(u * u * x0 + 2 * u * t * cx + t * t * to_x, u * u * y0 + 2 * u * t * cy + t * t * to_y);
  }
}

void cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
              float c2y, float to_x, float to_y, void*) {
  Collector& c = collector(data);
  double x0 = c.x, y0 = c.y;
  double first = std::hypot(x0 - 2 * c1x + c2x, y0 - 2 * c1y + c2y);
  double second = std::hypot(double{c1x} - 2 * c2x + to_x, double{c1y} - 2 * c2y + to_y);
  double deviation = 0.75 * std::max(first, second);
  int n = c.segments_for(deviation);
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    c.add(u * u * u * x0 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * to_x,
          u * u * u * y0 + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * to_y);
  }
}

void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  Collector& c = collector(data);
  if (!c.contours.empty() && !c.contours.back().empty()) c.contours.emplace_back();
}

hb_draw_funcs_t* draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quadratic_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

std::optional<std::uint32_t> maxp_glyph_count(ByteSpan program) {
  auto font = SfntFont::parse(program);
  if (!font) return std::nullopt;
  auto maxp = font->table(table_tag("maxp"));
  if (!maxp) return std::nullopt;
  auto count = read_u16(*maxp, 4);
  if (!count) return std::nullopt;
  return *count;
}

std::optional<GlyphOutline> draw_glyph_outline(hb_font_t* font, std::uint32_t glyph,
                                               std::uint32_t glyph_count,
                                               std::uint16_t units_per_em) {
  if (glyph >= glyph_count) return std::nullopt;
  double em = units_per_em == 0 ? 1.0 : units_per_em;
  GlyphOutline outline;
  outline.advance = hb_font_get_glyph_h_advance(font, glyph) / em;
  if (!std::isfinite(outline.advance) || outline.advance < 0 || outline.advance > 8) {
    return std::nullopt;
  }

  Collector c{kFlatnessEm * em, {}};
#if HB_VERSION_ATLEAST(7, 0, 0)
  hb_font_draw_glyph(font, glyph, draw_funcs(), &c);
#else
  hb_font_get_glyph_shape(font, glyph, draw_funcs(), &c);
#endif
  if (c.overflow) return std::nullopt;

  bool any = false;
  GlyphBox box{0, 0, 0, 0};
  for (auto& contour : c.contours) {
    // The closing segment is implied: a last point on the first adds nothing.
    if (contour.size() > 1 && contour.back() == contour.front()) contour.pop_back();
    if (contour.empty()) continue;
    std::vector<OutlinePoint> points;
    points.reserve(contour.size());
    for (const OutlinePoint& p : contour) {
      OutlinePoint q{p.x / em, p.y / em};
      if (!any) {
        box = {q.x, q.y, q.x, q.y};
        any = true;
      }
      box.x_min = std::min(box.x_min, q.x);
      box.y_min = std::min(box.y_min, q.y);
      box.x_max = std::max(box.x_max, q.x);
      box.y_max = std::max(box.y_max, q.y);
      points.push_back(q);
    }
    outline.contours.push_back(std::move(points));
  }
  outline.box = any ? box : GlyphBox{0, 0, outline.advance, 0};
  return outline;
}

}  // namespace pdfdrell::fonts::detail
