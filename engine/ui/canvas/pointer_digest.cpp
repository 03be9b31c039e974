#include "engine/ui/canvas/pointer_digest.h"

#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

bool finite(Point p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

}  // namespace

CanvasPointerDigest read_canvas_pointer(const PointerFrame& frame, const AreaFacts& area,
                                        bool ignore) {
  CanvasPointerDigest d;
  std::vector<PressEntry> list;
  for (const ButtonEvent& e : frame.events) {
    if (e.button != 0 || !finite(e.position)) continue;
    if (list.size() == kMaxPressEntries) break;
    list.push_back({e.released, e.position});
  }
  std::optional<Point> press;
  if (frame.press_origin) {
    press = frame.press_origin;
  } else {
    for (const PressEntry& e : list) {
      if (!e.released) {
        press = e.position;
        break;
      }
    }
  }
  const bool hover_at_press = press && area.hover_test && area.hover_test(*press);
  bool owns = false;
  if (area.dragged || area.drag_stopped) {
    owns = true;
  } else if (!ignore) {
    owns = area.interact_pos.has_value() || hover_at_press;
  }

  const auto complete = [&] {
    d.presses = list;
    d.press_known = press.has_value();
    if (press) d.press_position = *press;
    if (!list.empty()) d.first_position = list.front().position;
    for (const ButtonEvent& e : frame.events) {
      if (e.button == 0 && e.released && finite(e.position)) d.primary_released = true;
    }
  };
  if (frame.latest) {
    d.latest = *frame.latest;
    if (owns) {
      complete();
      d.over_area = true;
    } else {
      d.over_area = area.hover_test && area.hover_test(*frame.latest);
    }
  } else if (owns) {
    complete();
  }

  d.modifiers = frame.modifiers;
  for (const ButtonEvent& e : frame.events) {
    if (e.button == 0 && !e.released) {
      d.modifiers = e.modifiers;
      break;
    }
  }
  d.primary_down_at_drag_start = area.drag_started && area.primary_down_at_drag_start;
  d.primary_down = frame.down[0];
  for (const bool b : frame.down) d.any_down = d.any_down || b;
  return d;
}

}  // namespace pdfdrell::ui::canvas
