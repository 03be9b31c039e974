// Page transitions of full-screen presentations: a transition style with its
// parameters turned into what the player animates, and two of the layer
// computations the frame composer builds on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace pdfdrell::render {

namespace transition {
struct Split { std::uint8_t dimension; std::uint8_t motion; };
struct Blinds { std::uint8_t dimension; };
struct Box { std::uint8_t motion; };
struct Wipe { std::uint16_t direction; };
struct Glitter { std::uint16_t direction; };
struct Push { std::uint16_t direction; };
struct Cover { std::uint16_t direction; };
struct Uncover { std::uint16_t direction; };
struct Fly { std::optional<std::uint16_t> direction; float scale; std::uint8_t motion; };
struct Dissolve {};
struct Fade {};
struct Replace {};
}  // namespace transition

using PageTransition =
    std::variant<transition::Split, transition::Blinds, transition::Box, transition::Wipe,
                 transition::Dissolve, transition::Glitter, transition::Fly, transition::Push,
                 transition::Cover, transition::Uncover, transition::Fade, transition::Replace>;

// (x0, y0, x1, y1) in unit coordinates of the page.
using UnitRect = std::array<float, 4>;

struct TransitionLayer {
  UnitRect source{};       // in the page image
  UnitRect destination{};  // on the page
  float opacity = 1;
};

// Never fails: an unknown style is Replace.
PageTransition page_transition_from_style(std::string_view style, std::uint8_t dimension,
                                          std::uint8_t motion, bool direction_is_number,
                                          std::uint16_t direction, float scale);

std::optional<TransitionLayer> fly_layer(float start_scale, bool direction_given,
                                         std::uint16_t direction, float progress,
                                         std::uint8_t motion);

std::vector<TransitionLayer> copy_layers(std::span<const UnitRect> rectangles, std::size_t count);

}  // namespace pdfdrell::render
