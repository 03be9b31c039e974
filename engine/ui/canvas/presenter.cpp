#include "engine/ui/canvas/presenter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr float kEdgeBand = 30;
constexpr float kEdgeSpeed = 20;

}  // namespace

PointerFrame pointer_frame(const toolkit::PointerState& s) {
  PointerFrame f;
  f.latest = s.position;
  f.press_origin = s.press_origin;
  f.down = s.down;
  f.modifiers = {s.alt, s.ctrl, s.shift, false, s.ctrl};
  // The toolkit gives at most one press and one release of a button per pass.
  for (std::uint8_t b = 0; b < 5; ++b) {
    if (s.pressed[b] && s.press_origin) {
      f.events.push_back({b, false, *s.press_origin, f.modifiers});
    }
    if (s.released[b] && s.position) f.events.push_back({b, true, *s.position, f.modifiers});
  }
  return f;
}

std::uint64_t next_current_page(std::uint64_t current, const PagePaintContext& c) {
  if (c.pressed_page) return *c.pressed_page;
  const float s = c.current_visible_height;
  if (s >= c.current_page_height - 0.5f || s >= c.best_visible_height - 0.5f) return current;
  return c.most_visible_page;
}

CanvasOutcome canvas_presenter(const toolkit::ScrollViewport& viewport, panes::DocTab& tab,
                               const CanvasViewParams& params) {
  CanvasOutcome out;
  // The surface fills the view even beside short content, so a click next
  // to the pages still reaches the canvas.
  const float width = std::max(viewport.visible.width(), params.content_width);
  const float height = std::max(viewport.visible.height(), params.content_height);
  const toolkit::PaintRect surface_rect{viewport.origin_x, viewport.origin_y,
                                        viewport.origin_x + width, viewport.origin_y + height};
  const toolkit::SurfaceResponse surface =
      toolkit::sense_surface("canvas-" + std::to_string(tab.document_id), surface_rect);
  tab.canvas_id = surface.id;
  out.surface_id = surface.id;
  if (!(surface.dragged && toolkit::pointer_state().down[0])) tab.canvas_drag_active = false;

  const toolkit::PointerState pointer = toolkit::pointer_state();
  AreaFacts facts;
  facts.dragged = surface.dragged;
  facts.drag_stopped = surface.drag_stopped;
  facts.drag_started = surface.drag_started;
  facts.primary_down_at_drag_start = surface.drag_started && pointer.down[0];
  facts.interact_pos = surface.interact_pos;
  facts.hover_test = [&](Point p) {
    return p[0] >= surface_rect.x0 && p[0] <= surface_rect.x1 && p[1] >= surface_rect.y0 &&
           p[1] <= surface_rect.y1 && toolkit::point_reaches_current_area(p[0], p[1]);
  };
  const CanvasPointerDigest digest =
      read_canvas_pointer(pointer_frame(pointer), facts, params.pointer_ignored);
  tab.pixels_per_point = params.pixels_per_point;
  tab.page_placements.clear();

  const bool ends_with_press = !digest.presses.empty() && !digest.presses.back().released;
  if (ends_with_press || (digest.presses.empty() && !digest.any_down)) tab.press_cancelled = false;
  if (!tab.press_cancelled && digest.press_known && digest.primary_down &&
      toolkit::consume_escape() > 0) {
    tab.press_cancelled = true;
  }
  const bool any_press =
      std::any_of(digest.presses.begin(), digest.presses.end(), [](const PressEntry& e) { return !e.released; });

  toolkit::Painter painter;
  PagePaintContext c;
  c.painter = &painter;
  c.meshes = params.meshes;
  c.layout = params.layout;
  c.sizes = params.sizes;
  c.origin_x = viewport.origin_x;
  c.origin_y = viewport.origin_y - params.top_inset;
  c.visible = {viewport.visible.x0, viewport.visible.y0, viewport.visible.x1, viewport.visible.y1};
  c.pixels_per_point = params.pixels_per_point;
  c.render_scale = params.render_scale;
  c.scale_key = params.scale_key;
  c.page_colour = params.page_colour;
  c.palette = params.palette;
  c.page_edge_shadows = params.page_edge_shadows;
  c.press_pending = params.pointer_free && any_press;
  if (pointer.position) c.pointer = *pointer.position;
  c.limits = params.limits;
  c.now = params.now;
  c.most_visible_page = tab.current_page;
  c.page_infos = params.page_infos;

  // The pointer on the pages' text.
  TextPointerState& text_pointer = tab.text_pointer;
  text_pointer.cursor = TextPointerState::Cursor::Default;
  std::optional<Point> press;
  for (const PressEntry& e : digest.presses) {
    if (!e.released) {
      press = e.position;
      break;
    }
  }
  if (press) text_pointer.drag_decided = false;
  if (pointer.down[0] && pointer.press_origin && pointer.position &&
      std::hypot((*pointer.position)[0] - (*pointer.press_origin)[0],
                 (*pointer.position)[1] - (*pointer.press_origin)[1]) > kClickDistance) {
    text_pointer.drag_decided = true;
  }
  TextPointerInput& text_input = c.text_input;
  text_input.pointer = pointer.position;
  if (params.pointer_free) text_input.press = press;
  text_input.released = digest.primary_released;
  text_input.dragged = surface.dragged;
  text_input.drag_stopped = surface.drag_stopped;
  text_input.secondary_clicked = surface.secondary_clicked;
  text_input.shift = digest.modifiers.shift;
  text_input.alt = digest.modifiers.alt;
  text_input.now = pointer.time;
  text_input.tool = params.tool;
  text_input.selection_allowed =
      params.pointer_free && (params.tool == kSelectTextTool || params.tool == kColumnSelectTool);

  for (const std::uint64_t page : params.candidates) paint_pages(tab, c, page);

  if (digest.primary_released || !pointer.down[0]) {
    text_pointer.press_on_page = false;
    text_pointer.drag_decided = false;
  }

  // Edge scrolling while a drag reaches the top or bottom of the view.
  if (params.edge_scroll_allowed && !params.edge_scroll_suppressed && tab.canvas_drag_active &&
      params.pointer_free && digest.over_area && pointer.position &&
      params.viewport_bottom - params.viewport_top >= 120) {
    const float y = (*pointer.position)[1];
    float overshoot = 0;
    if (y > params.viewport_bottom - kEdgeBand) {
      overshoot = y - (params.viewport_bottom - kEdgeBand);
    } else if (y < params.viewport_top + kEdgeBand) {
      overshoot = y - (params.viewport_top + kEdgeBand);
    }
    const float dt = std::clamp(pointer.frame_time, 0.0f, 0.05f);
    out.edge_scroll = -kEdgeSpeed * std::clamp(overshoot, -1e6f, 1e6f) * dt;
  }

  if (tab.continuous) tab.current_page = next_current_page(tab.current_page, c);

  // The current spread's rectangle on screen.
  for (const std::uint64_t p :
       current_spread_pages(tab.two_pages, tab.cover_page, tab.current_page, tab.page_count)) {
    if (p >= params.layout.size()) continue;
    const LayoutRect& r = params.layout[p];
    const SurfaceRect s{r.x0 + c.origin_x, r.y0 + c.origin_y, r.x1 + c.origin_x, r.y1 + c.origin_y};
    if (!out.spread_rect) {
      out.spread_rect = s;
    } else {
      out.spread_rect = SurfaceRect{std::min(out.spread_rect->x0, s.x0), std::min(out.spread_rect->y0, s.y0),
                                    std::max(out.spread_rect->x1, s.x1), std::max(out.spread_rect->y1, s.y1)};
    }
  }
  for (const PlacedPage& placed : tab.page_placements) {
    const SurfaceRect& r = placed.placement.rect;
    if (!out.drawn_extent_x) {
      out.drawn_extent_x = std::array<float, 2>{r.x0, r.x1};
    } else {
      (*out.drawn_extent_x)[0] = std::min((*out.drawn_extent_x)[0], r.x0);
      (*out.drawn_extent_x)[1] = std::max((*out.drawn_extent_x)[1], r.x1);
    }
  }
  draw_formula_hint(tab, params.formula_hint_wanted, params.document_revision, viewport.visible,
                    params.hint_colours);

  out.visible_pages = std::move(c.visible_pages);
  out.wanted_images = std::move(c.wanted_images);
  if (pointer.position) out.latest_pointer = *pointer.position;
  out.primary_down = digest.primary_down;
  return out;
}

}  // namespace pdfdrell::ui::canvas
