// Dropping the toolkit's wheel gesture after the page view took wheel input
// itself: the next pass starts with one neutral, cancelled wheel event, which
// is taken out again before any widget reads the pass's events, and the frame
// logic learns from a marker that its own wheel bookkeeping is stale.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::canvas {

inline constexpr std::string_view kWheelResetPending = "pdfdrell-wheel-reset-pending";
inline constexpr std::string_view kWheelResetInjected = "pdfdrell-wheel-reset-injected";
inline constexpr std::string_view kWheelResetApplied = "pdfdrell-wheel-reset-applied";

// The neutral event: no movement, in points, cancelled, no modifiers.
toolkit::InputEvent neutral_wheel_event();
bool is_neutral_wheel_event(const toolkit::InputEvent& event);

class WheelReset final : public toolkit::Plugin {
 public:
  std::string_view debug_name() const override { return "pdfdrell-wheel-reset"; }
  void input_hook(toolkit::Context& context, toolkit::FrameInput& input) override;
  void begin_pass(toolkit::Context& context) override;
};

// Installs the plugin when the context lacks it and asks for a reset at the
// start of the next pass.
void arm_wheel_reset(toolkit::Context& context);

}  // namespace pdfdrell::ui::canvas
