// The status notice's box near the bottom of the window.
#include "engine/ui/app/app_state.h"
#include "engine/ui/toolkit/frame.h"

namespace pdfdrell::ui::app {

void AppState::draw_status_notice(toolkit::Context& context, double now) {
  bool repaint_now = false;
  const bool shown = status_notice_.advance(now, repaint_now);
  if (repaint_now) context.request_repaint();
  if (!shown) return;
  context.request_repaint_after(std::chrono::milliseconds(100));
  // The box stands out by being the inverse of the theme.
  const Colour fill = dark_mode_ ? Colour{236, 236, 239, 255} : Colour{42, 42, 47, 255};
  const Colour text = dark_mode_ ? Colour{34, 34, 38, 255} : Colour{236, 236, 239, 255};
  constexpr float kBottomMargin = 28;
  toolkit::draw_notice_box(status_notice_.current()->text, fill, text, kBottomMargin, 8, 16, 10);
}

}  // namespace pdfdrell::ui::app
