// Wheel page flipping for layouts that show one page at a time, and panning
// with the middle button held. Their states live on the tab (page_flip,
// motion_samples, middle_scroll).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/canvas/view_state.h"

namespace pdfdrell::ui::canvas {

enum class WheelUnit : std::uint8_t { Points = 0, Lines = 1, Pages = 2 };
enum class WheelPhase : std::uint8_t { Start = 0, Move = 1, End = 2, Cancel = 3 };

// Answers of the page-flip detector, passed to DocTab::step_page as its
// forward flag (next page for a negative delta).
inline constexpr std::uint8_t kFlipPrevious = 0;
inline constexpr std::uint8_t kFlipNext = 1;
inline constexpr std::uint8_t kFlipNone = 2;

// One wheel event of the frame along the scroll axis. `at_edge`: the view
// cannot scroll further in the delta's direction; `block`: the event must
// block turning for the rest of the streak when it arrives away from the
// edge.
std::uint8_t detect_wheel_page_flip(WheelFlipState& state, WheelUnit unit, float delta,
                                    WheelPhase phase, double time, bool at_edge, bool block);

// What the middle-button pan reads of the frame's input, gathered by the
// document view from the toolkit.
struct MiddleButtonInput {
  std::optional<std::array<float, 2>> pointer;  // latest position, when known
  std::optional<std::array<float, 2>> press;    // a middle press this frame
  bool release = false;                         // a middle release this frame
  bool down = false;                            // the middle button is held
  bool focused = true;                          // the window has the input focus
  bool widget_dragged = false;                  // some widget is being dragged
  bool press_on_canvas_layer = true;  // the topmost layer at the press is the canvas's
};

// The pan of this frame (the view scrolls by it).
std::array<float, 2> middle_drag_update(MiddleDragState& state, const MiddleButtonInput& input,
                                        const SurfaceRect& canvas, const SurfaceRect& clip,
                                        bool invert);

}  // namespace pdfdrell::ui::canvas
