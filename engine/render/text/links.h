// Link areas and link targets: the quadrilaterals of an annotation's
// QuadPoints checked and tested against a point, and relative URI targets
// made absolute against the document's base URI.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::render {

// One quadrilateral of PDF user space, as a QuadPoints array gives it:
// x1, y1, x2, y2, x3, y3, x4, y4. No vertex order is assumed.
struct LinkQuad {
  std::array<float, 8> v{};

  // Whether the point lies in the convex hull of the corners, edges and
  // corners included; false for a non-finite point.
  bool contains(float x, float y) const noexcept;
  friend bool operator==(const LinkQuad&, const LinkQuad&) = default;
};

// The usable quadrilaterals of a QuadPoints array (each entry a number, or
// none for an element that is not a number), in order; empty when the array
// must be ignored (bad length, a non-number, a point outside the rectangle
// widened by 0.01) or when every quadrilateral is degenerate. The rectangle
// is x0, y0, x1, y1, used as given.
std::vector<LinkQuad> quads_from_quad_points(std::span<const std::optional<float>> numbers,
                                         const std::array<float, 4>& rect);

// The next quadrilateral from `cursor` on that is not degenerate; the cursor
// then stands behind it.
std::optional<LinkQuad> next_proper_quad(std::span<const LinkQuad> quads, std::size_t& cursor);

// The absolute URL of a relative link target against an http or https base,
// or none: then the target is used as written.
std::optional<std::string> resolve_link_uri(std::optional<std::string_view> base,
                                            std::string_view target);

}  // namespace pdfdrell::render
