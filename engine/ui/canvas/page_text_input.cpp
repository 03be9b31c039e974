#include "engine/ui/canvas/page_text_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/text/view_geometry.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

bool inside(const SurfaceRect& r, std::array<float, 2> p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

float distance(std::array<float, 2> a, std::array<float, 2> b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

std::optional<std::uint64_t> glyph_under(const PagePlacement& placement, const render::PageText& text,
                                         std::array<float, 2> screen) {
  const auto p = screen_to_page_text(placement, screen);
  return text.glyph_at(p[0], p[1]);
}

render::TextRect area_between(std::array<float, 2> a, std::array<float, 2> b) {
  return {a[0], a[1], b[0], b[1]};
}

}  // namespace

std::array<float, 2> screen_to_page_text(const PagePlacement& placement, std::array<float, 2> point) {
  const SurfaceRect& r = placement.rect;
  const float w = std::max(r.width(), 0.001f);
  const float h = std::max(r.height(), 0.001f);
  const Fractions f = unturn_fractions({(point[0] - r.x0) / w, (point[1] - r.y0) / h}, placement.rotation);
  return {f.x * placement.view_width, f.y * placement.view_height};
}

SurfaceRect page_text_to_screen(const PagePlacement& placement, const render::TextRect& rect) {
  const float w = std::max(placement.view_width, 0.001f);
  const float h = std::max(placement.view_height, 0.001f);
  const auto a = place_fractions(placement, turn_fractions({rect.x0 / w, rect.y0 / h}, placement.rotation));
  const auto b = place_fractions(placement, turn_fractions({rect.x1 / w, rect.y1 / h}, placement.rotation));
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

void page_text_pointer(panes::DocTab& tab, const TextPointerInput& in, TextFrameState& frame,
                       std::uint64_t page, const PagePlacement& placement,
                       const render::PageText& text, const render::PageInfo* info) {
  TextPointerState& state = tab.text_pointer;
  const SurfaceRect& rect = placement.rect;

  // The point a context menu was asked for, once per frame.
  if (in.accepts_context_point && info != nullptr && in.pointer && !frame.context_point_found &&
      in.secondary_clicked && inside(rect, *in.pointer)) {
    frame.context_point_found = true;
    const auto p = screen_to_page_text(placement, *in.pointer);
    const auto pdf = render::view_point_to_pdf(*info, p[0], p[1]);
    if (pdf.first && pdf.second) state.context_point = ContextPoint{page, *pdf.first, *pdf.second};
  }

  if (!in.selection_allowed || in.pointer_taken || !in.pointer) return;
  const bool on_page = inside(rect, *in.pointer);
  const bool area_mode = in.tool == kColumnSelectTool || in.alt;
  if (on_page) {
    if (area_mode) {
      state.cursor = TextPointerState::Cursor::Crosshair;
    } else if (glyph_under(placement, text, *in.pointer)) {
      state.cursor = TextPointerState::Cursor::Text;
    }
  }

  const bool press_here = in.press && inside(rect, *in.press) && !frame.press_counted;
  if (press_here) {
    frame.press_counted = true;
    const bool close_in_time = in.now - state.last_press_time <= kDoubleClickDelay;
    const bool close_in_place =
        state.last_press_position && distance(*state.last_press_position, *in.press) <= kClickDistance;
    if (close_in_time && close_in_place && state.click_count > 0) {
      if (state.click_count < std::numeric_limits<std::uint32_t>::max()) ++state.click_count;
    } else {
      state.click_count = 1;
    }
    state.last_press_time = in.now;
    state.last_press_position = *in.press;
  }
  std::uint32_t effective = state.click_count;
  if (in.tool != kSelectTextTool && effective >= 3) effective = 1;

  const auto same_page_range = [&] {
    return tab.text_selection && tab.text_selection->page == page &&
           tab.text_selection->kind == TextSelection::Kind::Range;
  };

  if (press_here) {
    tab.handled_selection.reset();
    state.press_on_page = true;
    if (effective >= 2) {
      // Double and further clicks select the word, the line, the page.
      if (const auto g = glyph_under(placement, text, *in.press)) {
        if (const auto unit = text_unit_range(text, effective, *g)) {
          tab.set_text_selection(TextSelection::range(page, unit->first, unit->second));
        }
      }
    } else if (area_mode) {
      const auto p = screen_to_page_text(placement, *in.press);
      tab.set_text_selection(TextSelection::column(page, area_between(p, p)));
    } else if (const auto g = glyph_under(placement, text, *in.press)) {
      if (in.shift && same_page_range()) {
        // Shift-press extends from the anchor kept.
        TextSelection s = *tab.text_selection;
        s.focus = *g;
        tab.set_text_selection(s);
      } else {
        tab.set_text_selection(TextSelection::range(page, *g, *g));
      }
    } else if (!(in.shift && same_page_range())) {
      tab.set_text_selection(std::nullopt);
    }
  }

  // Dragging moves the selection's end; past multiple clicks it grows by
  // whole words or lines.
  if (in.dragged && state.drag_decided && tab.text_selection && tab.text_selection->page == page) {
    TextSelection s = *tab.text_selection;
    const auto p = screen_to_page_text(placement, *in.pointer);
    if (s.kind == TextSelection::Kind::Block) {
      s.block.x1 = p[0];
      s.block.y1 = p[1];
      tab.set_text_selection(s);
    } else if (auto g = text.glyph_at(p[0], p[1]); g || (g = text.nearest_glyph(p[0], p[1]))) {
      if (effective < 2) {
        s.focus = *g;
      } else {
        const auto at_anchor = text_unit_range(text, effective, s.anchor);
        const auto at_pointer = text_unit_range(text, effective, *g);
        if (at_anchor && at_pointer) {
          const std::uint64_t first = std::min(at_anchor->first, at_pointer->first);
          const std::uint64_t last = std::max(at_anchor->second, at_pointer->second);
          // The anchor stays at the end the drag started from.
          if (at_pointer->first < at_anchor->first) {
            s.anchor = last;
            s.focus = first;
          } else {
            s.anchor = first;
            s.focus = last;
          }
        }
      }
      tab.set_text_selection(s);
    }
  }

  if (in.drag_stopped && tab.text_selection && tab.text_selection->page == page &&
      tab.text_selection->kind == TextSelection::Kind::Block && tab.text_selection->text(text).empty()) {
    tab.set_text_selection(std::nullopt);
  }

  // A click (press and release without a drag) on this page.
  if (in.released && state.press_on_page && !state.drag_decided && on_page && effective < 2) {
    const auto g = glyph_under(placement, text, *in.pointer);
    if (in.shift && g && same_page_range()) {
      TextSelection s = *tab.text_selection;
      s.focus = *g;
      tab.set_text_selection(s);
    } else if (!in.shift || !same_page_range()) {
      tab.set_text_selection(std::nullopt);
    }
  }
}

std::vector<TextMark> text_marks(const panes::DocTab& tab, std::uint64_t page,
                                 const PagePlacement& placement, const render::PageText& text,
                                 bool outline_area) {
  std::vector<TextMark> out;
  const auto add_rects = [&](const std::vector<render::TextRect>& rects, float grow, float radius,
                             toolkit::Color32 colour) {
    for (const render::TextRect& r : rects) {
      const render::TextRect grown{r.x0 - grow, r.y0 - grow, r.x1 + grow, r.y1 + grow};
      out.push_back({page_text_to_screen(placement, grown), radius, colour, false});
    }
  };
  if (tab.find && tab.find->active()) {
    for (std::size_t i = 0; i < tab.find->matches.size(); ++i) {
      const FindMatch& m = tab.find->matches[i];
      if (m.page != page) continue;
      const bool current = tab.find->current && *tab.find->current == i;
      add_rects(text.range_rects(m.start, m.end), 1, 2, current ? kCurrentHitFill : kHitFill);
    }
  }
  if (tab.all_text_selected) add_rects(text.range_rects(0, text.glyphs.size()), 0, 1, kSelectionFill);
  if (tab.text_selection && tab.text_selection->page == page) {
    add_rects(tab.text_selection->rects(text), 0, 1, kSelectionFill);
    if (outline_area && tab.text_selection->kind == TextSelection::Kind::Block) {
      out.push_back({page_text_to_screen(placement, tab.text_selection->block), 0, kAreaOutline, true});
    }
  }
  return out;
}

void paint_text_marks(toolkit::Painter& painter, std::span<const TextMark> marks) {
  for (const TextMark& m : marks) {
    const toolkit::PaintRect r{m.rect.x0, m.rect.y0, m.rect.x1, m.rect.y1};
    if (m.outline) {
      painter.stroke_rect(r, 1, m.colour);
    } else {
      painter.fill_rounded_rect(r, m.radius, m.colour);
    }
  }
}

}  // namespace pdfdrell::ui::canvas
