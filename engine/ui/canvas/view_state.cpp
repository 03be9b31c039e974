#include "engine/ui/canvas/view_state.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {

void MotionSamples::push(double time, float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  if (!samples.empty() && samples.back().time == time) {
    samples.back().dx += dx;
    samples.back().dy += dy;
  } else {
    samples.push_back({time, dx, dy});
  }
  std::erase_if(samples, [&](const MotionSample& s) { return time - s.time > 0.1; });
}

}  // namespace pdfdrell::ui::canvas
