// Regions of the window that hold other drawing: a borderless area over a
// part of the window, a scroll area over content larger than its view, and
// an interactive surface that senses presses and drags. Also what a pass's
// pointer, wheel and keys hold, for code that reads them without widgets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::toolkit {

// A borderless, backgroundless area over `rect` of the window; `body` draws
// inside it.
void show_area(std::string_view id, PaintRect rect, const std::function<void()>& body);

struct ScrollAreaOptions {
  std::string_view id;
  PaintRect rect;                  // of the view, in window points
  float content_width = 0;
  float content_height = 0;
  std::optional<float> offset_x;   // an axis without a value keeps its offset
  std::optional<float> offset_y;
  bool hide_scroll_bars = false;   // else shown when the content is larger
};

// What the content of a scroll area is given.
struct ScrollViewport {
  float origin_x = 0, origin_y = 0;  // window position of the content's (0, 0)
  PaintRect visible;                 // the view in window points
  float offset_x = 0, offset_y = 0;
};

struct ScrollAreaOutput {
  float offset_x = 0, offset_y = 0;
  float max_offset_x = 0, max_offset_y = 0;
  PaintRect inner;  // the visible part in window points, scroll bars left out
  std::uint64_t id = 0;
  bool scroll_bar_used = false;  // one of its scroll bars is held this pass
};

// The width the vertical scroll bar takes from a scroll area's view; it is
// always there unless the bars are hidden, so that the view's width does not
// change with the content's height.
float scroll_bar_width();

ScrollAreaOutput show_scroll_area(const ScrollAreaOptions& options,
                                  const std::function<void(const ScrollViewport&)>& content);

// The response of an interactive surface in this pass.
struct SurfaceResponse {
  std::uint64_t id = 0;
  PaintRect rect;
  bool hovered = false;           // the pointer is over it and nothing covers it
  bool pressed = false;           // the primary button went down on it this pass
  bool dragged = false;           // held since a press on it
  bool drag_started = false;
  bool drag_stopped = false;
  bool secondary_clicked = false;
  std::optional<std::array<float, 2>> interact_pos;
};

// An invisible surface of `rect` at the current position of the area.
SurfaceResponse sense_surface(std::string_view id, PaintRect rect);
// Whether nothing covers the point at the current area's layer.
bool point_reaches_current_area(float x, float y);

// The pass's pointer and keys.
struct PointerState {
  std::optional<std::array<float, 2>> position;
  std::optional<std::array<float, 2>> press_origin;  // where a held button went down
  std::array<bool, 5> down{};
  std::array<bool, 5> pressed{};   // went down this pass
  std::array<bool, 5> released{};  // went up this pass
  std::array<float, 2> delta{0, 0};
  bool alt = false, ctrl = false, shift = false, super = false;
  // The wheel of this pass in lines (positive: up, left).
  float wheel_x = 0, wheel_y = 0;
  double time = 0;     // seconds of the pass clock
  float frame_time = 0;
  bool key_escape_pressed = false;
  bool any_key_pressed = false;
};
PointerState pointer_state();

// Takes the presses of Escape out of the pass; how many there were.
int consume_escape();
// Takes the pass's wheel turn out, so that nothing drawn later scrolls by it.
void consume_wheel();
// Whether the item with this id is held by the primary button (dragged).
bool item_dragged(std::uint64_t id);

}  // namespace pdfdrell::ui::toolkit
