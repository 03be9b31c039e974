// One frame of a PDF page transition in a full-screen presentation: which
// parts of the page being left and of the page being entered are drawn where,
// and how opaque, after a given share of the transition's duration.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pdfdrell::render {

enum class TransitionStyle : std::uint8_t {
  Split, Blinds, Box, Wipe, Dissolve, Glitter, R, Fly, Push, Cover, Uncover, Fade,
};
enum class TransitionDimension : std::uint8_t { Horizontal, Vertical };
enum class TransitionMotion : std::uint8_t { Inward, Outward };

// The style and the parameters it reads: dimension (Split, Blinds), motion
// (Split, Box, Fly), direction in degrees counter-clockwise from left to
// right (Wipe, Glitter, Push, Cover, Uncover; optional for Fly, where absent
// means "none") and scale (Fly).
struct PageTransition {
  TransitionStyle style = TransitionStyle::R;
  TransitionDimension dimension = TransitionDimension::Horizontal;
  TransitionMotion motion = TransitionMotion::Inward;
  std::optional<std::uint16_t> direction;
  float scale = 1;
};

// A copied rectangle: `source` in unit coordinates of the page image,
// `target` in unit coordinates of the page's rectangle on screen (x0, y0, x1,
// y1; y from the top).
struct TransitionPiece {
  std::array<float, 4> source{0, 0, 1, 1};
  std::array<float, 4> target{0, 0, 1, 1};
  float opacity = 1;
  friend bool operator==(const TransitionPiece&, const TransitionPiece&) = default;
};

struct TransitionFrame {
  std::vector<TransitionPiece> old_page;
  std::vector<TransitionPiece> new_page;
  // The new page's pieces are drawn over the old page's, except for Uncover
  // and an outward Fly: there the old page moves away over the whole new
  // page, and its pieces are drawn last.
  bool old_page_on_top = false;
};

TransitionFrame transition_frame(const PageTransition& transition, float progress);

// The page scaled about the centre of the screen rectangle by scale + (1 -
// scale) q and shifted along the direction, clipped to the rectangle; none
// when nothing of it is inside.
std::optional<TransitionPiece> fly_piece(float scale, std::optional<std::uint16_t> direction, float q,
                                         bool outward);

}  // namespace pdfdrell::render
