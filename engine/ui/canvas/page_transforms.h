// Where a page is drawn on a surface, how rectangles in PDF units of the page
// map onto it, and how page images are painted over it, all with the page's
// own rotation and the tab's view rotation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/render/geometry.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::canvas {

// A rectangle on a surface in points, y growing downwards.
struct SurfaceRect {
  float x0 = 0, y0 = 0;  // minimum corner
  float x1 = 0, y1 = 0;  // maximum corner
  float width() const noexcept { return x1 - x0; }
  float height() const noexcept { return y1 - y0; }
  // True unless left < right and top < bottom.
  bool empty() const noexcept { return !(x0 < x1 && y0 < y1); }
  friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

struct PagePlacement {
  SurfaceRect rect;
  // The page at zoom 1 after its own rotation (PageInfo's width and height).
  float view_width = 0, view_height = 0;
  // The tab's view rotation, clockwise degrees on top of the page's own.
  std::uint16_t rotation = 0;
  friend bool operator==(const PagePlacement&, const PagePlacement&) = default;
};

// One page drawn in a frame: the tab keeps a list of these.
struct PlacedPage {
  std::uint64_t page = 0;
  PagePlacement placement;
  friend bool operator==(const PlacedPage&, const PlacedPage&) = default;
};

// A position on a page as shown: x from the left, y from the top, 0..1.
struct Fractions {
  float x = 0, y = 0;
  friend bool operator==(const Fractions&, const Fractions&) = default;
};

// Part of a page (or of a texture) as fractions.
struct FractionRect {
  float left = 0, top = 0, right = 1, bottom = 1;
  friend bool operator==(const FractionRect&, const FractionRect&) = default;
};

// The turn of a fraction pair by a clockwise rotation: 90 gives (1 - y, x),
// 180 (1 - x, 1 - y), 270 (y, 1 - x); anything else keeps the pair.
Fractions turn_fractions(Fractions f, std::uint32_t rotation) noexcept;
// The inverse turn: from the screen orientation back to the page's.
Fractions unturn_fractions(Fractions f, std::uint32_t rotation) noexcept;
// Fractions placed in the placement's rectangle.
std::array<float, 2> place_fractions(const PagePlacement& placement, Fractions f) noexcept;

// The rectangle (x0, y0, x1, y1 in PDF units of page `page`) on the surface.
// `page` must be an index of `pages`.
SurfaceRect map_page_rect(const PagePlacement& placement, std::span<const render::PageInfo> pages,
                          std::uint64_t page, float x0, float y0, float x1, float y1);

// Whether a texture covers the whole page or only the part it is drawn over.
enum class TextureSpan : std::uint8_t { Part, Page };

// The mesh that draws `texture` over `part` of the page (fractions of the
// page as the texture shows it, before the view rotation), leaving out
// `hole` where it overlaps the part. With TextureSpan::Part the whole texture
// is stretched over the part; with TextureSpan::Page the texture is the
// whole page and only its piece under the part is drawn. No mesh when
// nothing is left to draw.
std::optional<toolkit::TexturedMesh> page_texture_mesh(
    toolkit::TextureId texture, const PagePlacement& placement, FractionRect part,
    std::optional<FractionRect> hole = std::nullopt, TextureSpan span = TextureSpan::Part);

void paint_page_texture(toolkit::MeshPainter& painter, toolkit::TextureId texture,
                        const PagePlacement& placement, FractionRect part,
                        std::optional<FractionRect> hole = std::nullopt,
                        TextureSpan span = TextureSpan::Part);

// Draws the texture's part `uv` over `part` of the page.
void paint_page_texture_part(toolkit::MeshPainter& painter, toolkit::TextureId texture,
                             const PagePlacement& placement, FractionRect part, FractionRect uv);

}  // namespace pdfdrell::ui::canvas
