// Full-screen page timing: pages with a display time move on by themselves,
// and a pointer resting over the canvas is hidden after 3 seconds. Runs once
// per frame after the pages were painted, while the tab is in full-screen
// mode.
//
// Page transitions are not drawn yet: a page change always shows the new
// page at once (as the transition-less path does).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr double kPointerIdleSeconds = 3.0;
inline constexpr double kLongestDisplayTime = 86400.0;

// From which time the page counts as shown.
struct ShownSince {
  bool armed = false;
  std::uint64_t page = 0;
  double time = 0;
};

struct PointerIdle {
  bool tracking = false;
  std::array<float, 2> position{};
  double time = 0;
};

// The display time of a page, from its transition dictionary (/Dur).
struct PageDisplayTime {
  std::uint64_t page = 0;
  std::optional<float> seconds;
};

struct FullScreenFrame {
  double now = 0;  // the toolkit's input time, seconds
  std::span<const PageDisplayTime> display_times;
  // The pointer position when it is over the canvas.
  std::optional<std::array<float, 2>> pointer_over_canvas;
};

struct FullScreenOutcome {
  bool hide_pointer = false;
};

FullScreenOutcome full_screen_timing(panes::DocTab& tab, const FullScreenFrame& frame,
                                     toolkit::Context& context);

// Leaving full-screen mode: the page timing and the idle pointer stop.
void leave_full_screen_timing(panes::DocTab& tab);

}  // namespace pdfdrell::ui::canvas
