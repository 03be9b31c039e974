// The pointer on a page's text and the marks drawn over it: selecting by
// press, drag, double and triple click and Shift-click, in lines or as an
// area with the column tool or Alt; and the search hits, the select-all
// highlight and the selection painted over the page image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/page_text.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// Presses closer in time and place than these count as one multiple click.
inline constexpr double kDoubleClickDelay = 0.30;  // seconds
inline constexpr float kClickDistance = 6;         // points

// What the page view's pointer did in this frame, as the text work reads it.
struct TextPointerInput {
  std::optional<std::array<float, 2>> pointer;  // where it is now
  std::optional<std::array<float, 2>> press;    // a primary press of this frame
  bool released = false;                        // the primary button went up
  bool dragged = false;                         // the page view is held since a press on it
  bool drag_stopped = false;
  bool secondary_clicked = false;
  bool shift = false;
  bool alt = false;
  double now = 0;  // seconds of the input clock
  std::uint8_t tool = 0;
  bool selection_allowed = true;
  // The content tools took this frame's pointer on the page.
  bool pointer_taken = false;
  // The tab takes a context point on the pages (no tool keeps it).
  bool accepts_context_point = true;
  bool outline_area = true;
};

// Frame state shared by the pages painted in one frame.
struct TextFrameState {
  bool context_point_found = false;
  bool press_counted = false;
};

// Screen position to page-text coordinates (points from the top-left of
// the page as its own rotation shows it), through the placement.
std::array<float, 2> screen_to_page_text(const PagePlacement& placement, std::array<float, 2> point);
// A rectangle of page-text coordinates on the screen.
SurfaceRect page_text_to_screen(const PagePlacement& placement, const render::TextRect& rect);

// The pointer work on one page whose text is known: cursor, press
// counting, selection start, drag, click, and the context point. `info`
// is the page's geometry, for the context point in PDF space (none: no
// context point is taken).
void page_text_pointer(panes::DocTab& tab, const TextPointerInput& input, TextFrameState& frame,
                       std::uint64_t page, const PagePlacement& placement,
                       const render::PageText& text, const render::PageInfo* info);

// One filled or outlined shape of the text marks.
struct TextMark {
  SurfaceRect rect;
  float radius = 0;
  toolkit::Color32 colour;
  bool outline = false;
  friend bool operator==(const TextMark&, const TextMark&) = default;
};

inline constexpr toolkit::Color32 kCurrentHitFill{110, 60, 0, 110};
inline constexpr toolkit::Color32 kHitFill{90, 76, 0, 90};
inline constexpr toolkit::Color32 kSelectionFill{16, 34, 66, 70};
inline constexpr toolkit::Color32 kAreaOutline = toolkit::Color32::rgb(58, 123, 240);

// The marks of one page in drawing order: search hits, the select-all
// highlight, the selection and its area outline.
std::vector<TextMark> text_marks(const panes::DocTab& tab, std::uint64_t page,
                                 const PagePlacement& placement, const render::PageText& text,
                                 bool outline_area);

void paint_text_marks(toolkit::Painter& painter, std::span<const TextMark> marks);

}  // namespace pdfdrell::ui::canvas
