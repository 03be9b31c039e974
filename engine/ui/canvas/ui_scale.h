// The interface scale: the `ui-scale` setting as the control channel receives
// it, and applying a scale factor to the toolkit once per frame without
// disturbing it while nothing changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::ui::toolkit {
class Context;
}

namespace pdfdrell::ui::canvas {

struct UiScale {
  enum class Kind : std::uint8_t { Auto, Factor };
  Kind kind = Kind::Auto;
  float factor = 1;  // 1.0 is 100 %, for Factor
  friend bool operator==(const UiScale&, const UiScale&) = default;
};

// The frame chooses the factor it applies with app::ui_zoom_factor_for: a
// Factor setting is its fixed pixel density.
// "auto" in any ASCII case, or a percentage from 50 to 300 with any number of
// trailing "%" ("150", "150 %", "1.5e2"); else the text to report.
Expected<UiScale, std::string> parse_ui_scale(std::string_view text);

// What applying touches of the toolkit.
class UiZoomTarget {
 public:
  virtual ~UiZoomTarget() = default;
  virtual float zoom_factor() const = 0;
  // Takes effect at the toolkit's next pass.
  virtual void set_new_zoom_factor(float factor) = 0;
  // The toolkit's own Ctrl and +, - and 0 zoom keys.
  virtual void disable_keyboard_zoom() = 0;
  virtual void request_repaint() = 0;
};

// Once per frame; `last_applied` is the caller's memory between frames.
void apply_ui_scale(UiZoomTarget& target, float factor, std::optional<float>& last_applied);

// The window's zoom options, kept in the context's shared data; the shell
// scales points by `zoom_factor` and moves `new_zoom_factor` into it at the
// start of a pass.
struct UiZoomOptions {
  float zoom_factor = 1;
  std::optional<float> new_zoom_factor;
  bool keyboard_zoom = true;
};
UiZoomOptions ui_zoom_options(const toolkit::Context& context);
// The pending factor becomes the current one; the shell's start of a pass.
void take_new_zoom_factor(toolkit::Context& context);
void apply_ui_scale(toolkit::Context& context, float factor, std::optional<float>& last_applied);

}  // namespace pdfdrell::ui::canvas
