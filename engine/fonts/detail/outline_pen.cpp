#include "engine/fonts/detail/outline_pen.h"

namespace pdfdrell::fonts::detail {

namespace {

constexpr int kCurveSegments = 8;

}  // namespace

OutlinePoint OutlinePen::transform(double x, double y) const {
  double ty = y * scale;
  return {x * scale + x_offset + slant * ty, ty};
}

void OutlinePen::add(OutlinePoint p) {
  if (point_count >= point_limit) {
    overflow = true;
    return;
  }
  ++point_count;
  current.push_back(p);
}

void OutlinePen::flush_pending() {
  if (!pending_) return;
  OutlinePoint p = *pending_;
  pending_.reset();
  add(transform(p.x, p.y));
}

OutlinePoint OutlinePen::start_point() const {
  if (current.empty()) return {x_offset, 0};
  return current.back();
}

void OutlinePen::move_to(double x, double y) {
  ++calls;
  close();
  contour_start_ = OutlinePoint{x, y};
  add(transform(x, y));
}

void OutlinePen::line_to(double x, double y) {
  ++calls;
  flush_pending();
  if (contour_start_ && contour_start_->x == x && contour_start_->y == y) {
    pending_ = OutlinePoint{x, y};
    return;
  }
  add(transform(x, y));
}

void OutlinePen::quadratic_to(double cx, double cy, double x, double y) {
  ++calls;
  flush_pending();
  if (point_count >= point_limit) {
    overflow = true;
    return;
  }
  OutlinePoint p0 = start_point();
  OutlinePoint c = transform(cx, cy);
  OutlinePoint p = transform(x, y);
  for (int j = 1; j <= kCurveSegments; ++j) {
    double t = static_cast<double>(j) / kCurveSegments, u = 1 - t;
    add({u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
  }
}

void OutlinePen::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  ++calls;
  flush_pending();
  if (point_count >= point_limit) {
    overflow = true;
    return;
  }
  OutlinePoint p0 = start_point();
  OutlinePoint c1 = transform(c1x, c1y);
  OutlinePoint c2 = transform(c2x, c2y);
  OutlinePoint p = transform(x, y);
  for (int j = 1; j <= kCurveSegments; ++j) {
    double t = static_cast<double>(j) / kCurveSegments, u = 1 - t;
    add({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x,
         u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y});
  }
}

void OutlinePen::close() {
  pending_.reset();
  contour_start_.reset();
  if (current.size() >= 3) contours.push_back(std::move(current));
  current.clear();
}

namespace {

OutlinePen& pen_of(void* data) { return *static_cast<OutlinePen*>(data); }

void hb_move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  pen_of(data).move_to(x, y);
}
void hb_line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  pen_of(data).line_to(x, y);
}
void hb_quadratic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x,
                     float y, void*) {
  pen_of(data).quadratic_to(cx, cy, x, y);
}
void hb_cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
                 float c2y, float x, float y, void*) {
  pen_of(data).cubic_to(c1x, c1y, c2x, c2y, x, y);
}
void hb_close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  OutlinePen& pen = pen_of(data);
  ++pen.calls;
  pen.close();
}

hb_draw_funcs_t* draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, hb_move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, hb_line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, hb_quadratic_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, hb_cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, hb_close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

void draw_glyph(hb_font_t* font, std::uint32_t glyph, OutlinePen& pen) {
#if HB_VERSION_ATLEAST(7, 0, 0)
  hb_font_draw_glyph(font, glyph, draw_funcs(), &pen);
#else
  hb_font_get_glyph_shape(font, glyph, draw_funcs(), &pen);
#endif
}

}  // namespace pdfdrell::fonts::detail
