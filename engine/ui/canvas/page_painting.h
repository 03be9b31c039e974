// One page of a tab for one frame: its drop shadow, paper, the best image
// the page-image cache holds (or a placeholder or an error notice), the tiles
// of pages too large for one texture and the border; and what the frame
// learns from it (visible or not, how much of it shows, whether a press fell
// on it, which images it wants rendered).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/ui/canvas/page_layout.h"
#include "engine/ui/canvas/page_text_input.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/canvas/request_planning.h"
#include "engine/ui/toolkit/painter.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// The colours of the page view taken from the window's palette.
struct PagePalette {
  toolkit::Color32 shadow = toolkit::Color32{0, 0, 0, 26};
  toolkit::Color32 border = toolkit::Color32::rgb(218, 218, 222);
  toolkit::Color32 weak_text = toolkit::Color32::rgb(107, 107, 115);
  bool dark = false;
  static PagePalette light() { return {}; }
  static PagePalette dark_theme() {
    return {toolkit::Color32{0, 0, 0, 120}, toolkit::Color32::rgb(58, 58, 64),
            toolkit::Color32::rgb(150, 150, 160), true};
  }
};

inline constexpr float kCullMargin = 400;
inline constexpr double kSlowRenderNotice = 6.0;

// The frame's record shared by every page painted in it.
struct PagePaintContext {
  toolkit::Painter* painter = nullptr;      // shapes and text
  toolkit::MeshPainter* meshes = nullptr;   // page images
  std::span<const LayoutRect> layout;       // layout space
  std::span<const PageSize> sizes;          // points, as displayed
  float origin_x = 0, origin_y = 0;         // screen position of the layout's origin
  SurfaceRect visible;                      // the view on screen
  float pixels_per_point = 1;
  float render_scale = 1;
  std::uint64_t scale_key = 0;
  toolkit::Color32 page_colour = toolkit::Color32::rgb(255, 255, 255);
  PagePalette palette;
  bool page_edge_shadows = true;
  bool press_pending = false;
  std::optional<std::array<float, 2>> pointer;
  TextureLimits limits;
  double now = 0;  // seconds of the UI clock
  // The pointer on the pages' text, and the session's page list (for
  // points in PDF space; may be empty).
  TextPointerInput text_input;
  TextFrameState text_frame;
  std::span<const render::PageInfo> page_infos;

  // Found while painting.
  std::optional<std::uint64_t> pressed_page;
  std::vector<std::uint64_t> visible_pages;
  std::vector<WantedImage> wanted_images;
  std::uint64_t most_visible_page = 0;
  float best_visible_height = -1;
  float current_visible_height = -1;
  float current_page_height = std::numeric_limits<float>::infinity();
};

void paint_pages(panes::DocTab& tab, PagePaintContext& context, std::uint64_t page);

// Whether a page is too large for one texture at the scale, and the scale
// of its whole-page image then.
struct WholePageScale {
  bool capped = false;
  float scale = 0;
  std::uint64_t key = 0;
};
WholePageScale whole_page_scale(PageSize size, float scale, std::uint64_t key,
                                const TextureLimits& limits);

// The pixel size of the page image at a scale.
std::array<std::uint32_t, 2> page_pixels(PageSize size, float scale);
// The side of the square tiles of a capped page.
std::uint32_t tile_side(float scale, std::array<std::uint32_t, 2> pixels, float max_texture_side);

struct TilePlan {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TilePlan&, const TilePlan&) = default;
};
// The tiles covering the visible part of the page (fractions of the
// unrotated page), nearest the middle of that part first.
std::vector<TilePlan> visible_tiles(std::array<std::uint32_t, 2> pixels, std::uint32_t side,
                                    FractionRect visible_part);

}  // namespace pdfdrell::ui::canvas
