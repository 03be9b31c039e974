// Full-screen page timing: a page can arrive with the transition effect its
// page asks for, pages with a display time move on by themselves, and a
// pointer resting over the canvas is hidden after 3 seconds. Runs once per
// frame after the pages were painted, while the tab is in full-screen mode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/ui/canvas/page_image_cache.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr double kPointerIdleSeconds = 3.0;
inline constexpr double kLongestDisplayTime = 86400.0;
inline constexpr double kLongestTransition = 10.0;
inline constexpr std::uint8_t kNoTransitionStyle = 255;

// "Split", "Blinds", "Box", "Wipe", "Dissolve", "Glitter", "R", "Fly",
// "Push", "Cover", "Uncover", "Fade" by index; empty beyond the list.
std::string_view transition_style_name(std::uint8_t style);

// One page's transition dictionary as the document facts give it.
struct PageTransitionEntry {
  std::int32_t has_display_time = 0;
  float display_time = 0;
  std::uint64_t page = 0;
  std::int16_t direction_is_number = 0;
  std::int16_t direction = 0;  // degrees
  float duration = 1;
  float scale = 1;             // of Fly
  std::uint8_t dimension = 0;  // 0 horizontal, 1 vertical
  std::uint8_t motion = 0;     // 0 inward, 1 outward
  std::uint8_t reserved = 0;
  std::uint8_t style = kNoTransitionStyle;
};

// How a page arrives; the empty effect ("R", an unknown style) shows it at once.
struct TransitionEffect {
  enum class Kind : std::uint8_t {
    None, Split, Blinds, Box, Wipe, Dissolve, Glitter, Fly, Push, Cover, Uncover, Fade
  };
  Kind kind = Kind::None;
  bool vertical = false;
  bool outward = false;
  std::int16_t direction = 0;  // degrees: 0 left to right, 90 bottom to top, ...
  float scale = 1;
  bool empty() const { return kind == Kind::None; }
  friend bool operator==(const TransitionEffect&, const TransitionEffect&) = default;
};
TransitionEffect transition_effect(std::string_view style, std::uint8_t dimension, std::uint8_t motion,
                                   std::int16_t direction_is_number, std::int16_t direction, float scale);

// A piece of an image painted in a transition frame: the part of the image
// (fractions 0..1), where it goes and how opaque it is.
struct TransitionPiece {
  SurfaceRect source;
  SurfaceRect target;
  float alpha = 1;
};
struct TransitionFrame {
  std::vector<TransitionPiece> outgoing;
  std::vector<TransitionPiece> incoming;
};
// The pieces of the two images at `fraction` (0..1) of the transition.
TransitionFrame transition_frame(const TransitionEffect& effect, float fraction, SurfaceRect outgoing_rect,
                                 SurfaceRect incoming_rect);

// A transition being played: the outgoing page's image is held by it, so
// that the cache may evict the page meanwhile.
struct RunningTransition {
  CachedImage outgoing_image;
  bool clock_started = false;
  double start = 0;
  std::uint64_t outgoing_page = 0;
  std::uint64_t incoming_page = 0;
  double duration = 0;
  TransitionEffect effect;
};

// What the presenter paints for a running transition: black over `backdrop`,
// then the outgoing pieces, then the incoming ones.
struct TransitionPaint {
  SurfaceRect backdrop;
  toolkit::TextureId outgoing = 0;
  std::optional<toolkit::TextureId> incoming;
  TransitionFrame pieces;
};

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
  // Transitions: the pages' entries, whether the view lets them play, the
  // pages' sizes (width, height, indexed by page) and the visible viewport.
  std::span<const PageTransitionEntry> transitions;
  bool transitions_allowed = true;
  std::span<const std::array<float, 2>> page_sizes;
  SurfaceRect viewport;
  // The pointer position when it is over the canvas.
  std::optional<std::array<float, 2>> pointer_over_canvas;
};

struct FullScreenOutcome {
  bool hide_pointer = false;
  std::optional<TransitionPaint> transition;
};

FullScreenOutcome full_screen_timing(panes::DocTab& tab, const FullScreenFrame& frame,
                                     toolkit::Context& context);

// Leaving full-screen mode: the page timing and the idle pointer stop.
void leave_full_screen_timing(panes::DocTab& tab);

}  // namespace pdfdrell::ui::canvas
