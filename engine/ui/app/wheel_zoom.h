// The wheel and zoom input of a frame, read by the application itself: one
// scroll amount and one zoom factor per frame, with the modifiers of a
// touchpad gesture latched until the gesture ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui/canvas/wheel_reset.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

// Published for the page canvas: which modifiers each wheel event of the frame carried.
struct WheelFrameModifiers {
  std::uint64_t frame = 0;
  std::vector<toolkit::KeyModifiers> modifiers;
};
// Published while motion is reduced: the zoom step of the pass.
struct WheelFrameZoom {
  std::uint64_t pass = 0;
  float zoom = 1;
};

inline constexpr std::string_view kWheelFrameModifiersKey = "pdfdrell-wheel-frame-modifiers";
inline constexpr std::string_view kWheelFrameZoomKey = "pdfdrell-wheel-frame-zoom";
// The canvas's wheel reset stores the pass in which it cancelled a gesture here.
inline constexpr std::string_view kWheelResetAppliedKey = canvas::kWheelResetApplied;

struct WheelAmounts {
  float horizontal = 0;
  float vertical = 0;
  float zoom = 1;
};

class WheelState {
 public:
  // The amounts of this frame; a second call in the same frame gives nothing more.
  WheelAmounts read(toolkit::Context& context, bool motion_reduced);

  const std::vector<toolkit::KeyModifiers>& frame_modifiers() const { return modifiers_; }
  const std::optional<toolkit::KeyModifiers>& latched() const { return latched_; }

 private:
  struct FrameCache {
    std::uint64_t frame = 0;
    WheelAmounts amounts;
  };
  std::optional<FrameCache> cache_;
  std::vector<toolkit::KeyModifiers> modifiers_;
  double last_wheel_time_ = 0;
  std::uint8_t last_wheel_source_ = 255;  // none yet
  std::optional<toolkit::KeyModifiers> latched_;
};

}  // namespace pdfdrell::ui::app
