#include "engine/ui/canvas/scroll_area.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

float clamp_axis(float v, float max) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, 0.0f, std::max(max, 0.0f));
}

}  // namespace

ScrollTargets scroll_targets(const ScrollTargetInput& in) {
  ScrollTargets t;
  if (in.pending_scroll_offset) {
    t.x = (*in.pending_scroll_offset)[0];
    t.y = (*in.pending_scroll_offset)[1];
  } else if (in.hand_drag) {
    t.x = in.last_offset[0] - (*in.hand_drag)[0];
    t.y = in.last_offset[1] - (*in.hand_drag)[1];
  } else if (in.first_display) {
    t.x = 0;
    t.y = 0;
  }
  const std::size_t count = in.pages.size();
  if (count > 0) {
    const auto page_rect = [&](std::uint64_t page) {
      return in.pages[static_cast<std::size_t>(std::min<std::uint64_t>(page, count - 1))];
    };
    if (in.page_point) {
      const LayoutRect& r = page_rect(in.page_point->page);
      t.x = r.x0 + in.page_point->fx * r.width() - in.page_point->sx;
      t.y = r.y0 - in.content_start + in.page_point->fy * r.height() - in.page_point->sy;
    } else if (in.reveal) {
      const LayoutRect& r = page_rect(in.reveal->page);
      const float inset = in.page_gaps ? 14.0f : 0.0f;
      t.y = r.y0 - in.content_start - inset + in.reveal->fraction * r.height();
      const float w = in.view_size[0];
      const float x0 = in.last_offset[0];
      float spread_left = r.x0, spread_right = r.x1;
      bool any = false;
      for (const std::uint64_t p : in.spread) {
        if (p >= count) continue;
        spread_left = any ? std::min(spread_left, in.pages[p].x0) : in.pages[p].x0;
        spread_right = any ? std::max(spread_right, in.pages[p].x1) : in.pages[p].x1;
        any = true;
      }
      using Horizontal = PageReveal::Horizontal;
      float x = x0;
      const bool wide_spread = spread_right + kRevealMargin - (spread_left - kRevealMargin) > w;
      if (in.reveal->horizontal != Horizontal::None && wide_spread) {
        x = in.reveal->horizontal == Horizontal::LeftEdge ? spread_left - kRevealMargin
                                                          : spread_right + kRevealMargin - w;
      } else if (r.x1 + kRevealMargin - (r.x0 - kRevealMargin) <= w) {
        const bool in_view = r.x0 - kRevealMargin >= x0 && r.x1 + kRevealMargin <= x0 + w;
        x = in_view ? x0 : (r.x0 + r.x1) / 2 - w / 2;
      } else {
        x = std::clamp(x0, r.x0 - kRevealMargin, std::max(r.x0 - kRevealMargin, r.x1 + kRevealMargin - w));
      }
      if (std::fabs(x - x0) > 0.5f) t.x = x;
    }
    if (in.point_scroll) {
      const LayoutRect& r = page_rect(in.point_scroll->page);
      if (in.point_scroll->fx) t.x = r.x0 + *in.point_scroll->fx * r.width() - in.point_scroll->ox;
      if (in.point_scroll->fy) {
        t.y = r.y0 - in.content_start + *in.point_scroll->fy * r.height() - in.point_scroll->oy;
      }
    }
  }
  if (t.x) t.x = clamp_axis(*t.x, in.max_offset[0]);
  if (t.y) t.y = clamp_axis(*t.y, in.max_offset[1]);
  return t;
}

PageViewAfter after_page_view(panes::DocTab& tab, const PageViewReadback& rb) {
  PageViewAfter out;
  const auto o = rb.offset;
  if (tab.continuous || rb.candidates.empty()) {
    tab.edge_state.reset();
  } else {
    EdgeState edge;
    edge.edge_page = rb.candidates.front();
    edge.at_top = o[1] <= (tab.page_gaps ? 15.0f : 29.0f);
    edge.at_bottom = o[1] >= std::max(0.0f, rb.max_offset[1]) - 1;
    tab.edge_state = edge;
  }
  tab.at_left_end = o[0] <= 1 || (rb.drawn_extent_x && (*rb.drawn_extent_x)[0] >= rb.view_left - 1);
  tab.at_right_end =
      o[0] >= rb.max_offset[0] - 1 || (rb.drawn_extent_x && (*rb.drawn_extent_x)[1] <= rb.view_right + 1);

  out.distance = std::hypot(o[0] - tab.last_scroll_offset[0], o[1] - tab.last_scroll_offset[1]);
  if (rb.scroll_widget_used && out.distance > kScrollMoveThreshold) out.forget_search = true;
  if (out.distance > kScrollMoveThreshold) {
    tab.scroll_settle_until = rb.now + kScrollSettle;
    out.moved = true;
  }
  if (rb.view_size == tab.last_view_size) {
    const float dy = o[1] - tab.last_scroll_offset[1];
    if (dy > 0.5f) {
      tab.scroll_direction = 1;
    } else if (dy < -0.5f) {
      tab.scroll_direction = -1;
    }
  } else {
    tab.scroll_direction = 0;
  }
  tab.last_view_size = rb.view_size;
  tab.last_scroll_offset = o;
  return out;
}

}  // namespace pdfdrell::ui::canvas
