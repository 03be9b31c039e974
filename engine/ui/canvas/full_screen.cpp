#include "engine/ui/canvas/full_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

bool drawn_or_failed(const PageImageCache& cache, std::uint64_t page) {
  return cache.pages.contains(page) || cache.failed_pages.contains(page);
}

std::chrono::steady_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(s, 0.0)));
}

}  // namespace

FullScreenOutcome full_screen_timing(panes::DocTab& tab, const FullScreenFrame& frame,
                                     toolkit::Context& context) {
  FullScreenOutcome outcome;
  const double now = frame.now;
  const std::uint64_t current = tab.current_page;
  ShownSince& shown = tab.shown_since;

  // A page change (or a page still waiting for its image): arm once the
  // page and every painted page are drawn or failed.
  if (!(shown.armed && shown.page == current)) {
    bool ready = drawn_or_failed(tab.image_cache, current);
    for (const PlacedPage& placed : tab.page_placements) {
      ready = ready && drawn_or_failed(tab.image_cache, placed.page);
    }
    shown = ShownSince{ready, current, now};
  }

  // Automatic advance.
  if (shown.armed && shown.page == current && tab.page_count > 0 && current + 1 < tab.page_count) {
    const auto entry = std::find_if(frame.display_times.begin(), frame.display_times.end(),
                                    [&](const PageDisplayTime& d) { return d.page == current; });
    if (entry != frame.display_times.end() && entry->seconds) {
      const float d = *entry->seconds;
      if (d == 0 || (d > 0 && std::isnormal(d))) {
        const double remaining = std::min<double>(d, kLongestDisplayTime) + shown.time - now;
        if (remaining <= 0) {
          tab.step_page(true);
          if (tab.current_page != current) context.request_repaint();
        } else {
          context.request_repaint_after(seconds(remaining));
        }
      }
    }
  }

  // The idle pointer.
  PointerIdle& idle = tab.pointer_idle;
  if (frame.pointer_over_canvas) {
    const auto& p = *frame.pointer_over_canvas;
    if (!idle.tracking || idle.position != p) idle = PointerIdle{true, p, now};
    const double remaining = idle.time + kPointerIdleSeconds - now;
    if (remaining > 0) {
      context.request_repaint_after(seconds(remaining));
    } else {
      outcome.hide_pointer = true;
    }
  } else {
    idle.tracking = false;
  }
  return outcome;
}

void leave_full_screen_timing(panes::DocTab& tab) {
  tab.shown_since = {};
  tab.pointer_idle = {};
}

}  // namespace pdfdrell::ui::canvas
