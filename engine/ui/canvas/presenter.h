// The body of the page view's scroll area: the canvas's interactive surface,
// the frame's pointer digest, one page-painter call per candidate page, and
// the current page, the spread rectangle and the outcome the document view
// reads afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/ui/canvas/canvas_context.h"
#include "engine/ui/canvas/formula_hint.h"
#include "engine/ui/canvas/page_painting.h"
#include "engine/ui/canvas/pointer_digest.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// What the document view prepared for the presenter this frame.
struct CanvasViewParams {
  std::uint8_t tool = 0;
  CanvasContext context;  // the tool's and the document's facts of the frame
  float content_width = 0, content_height = 0;
  float top_inset = 0;  // the content start of the page view
  std::span<const std::uint64_t> candidates;  // in painting order
  std::span<const LayoutRect> layout;
  std::span<const PageSize> sizes;
  float viewport_top = 0, viewport_bottom = 0;
  bool disabled = false;
  bool hand_dragging = false;
  bool edge_scroll_allowed = false;
  bool edge_scroll_suppressed = false;
  bool pointer_free = true;
  bool pointer_ignored = false;

  // For the page painter.
  float pixels_per_point = 1;
  float render_scale = 1;
  std::uint64_t scale_key = 0;
  toolkit::Color32 page_colour = toolkit::Color32::rgb(255, 255, 255);
  PagePalette palette;
  bool page_edge_shadows = true;
  TextureLimits limits;
  double now = 0;
  toolkit::MeshPainter* meshes = nullptr;

  // The formula hint over the pages, when the document view asks for it;
  // the revision tells whether the tab's formula model still applies.
  bool formula_hint_wanted = false;
  std::uint64_t document_revision = 0;
  FormulaHintColours hint_colours;
  // The session's page list, for points in PDF space.
  std::span<const render::PageInfo> page_infos;
};

struct CanvasOutcome {
  std::vector<std::uint64_t> visible_pages;
  std::vector<WantedImage> wanted_images;
  std::optional<Point> latest_pointer;
  std::optional<SurfaceRect> spread_rect;
  std::optional<std::array<float, 2>> drawn_extent_x;
  bool primary_down = false;
  std::uint64_t surface_id = 0;
  // Edge scrolling of this frame (points, vertical), for the next frame.
  float edge_scroll = 0;
  // A button of the context menu's quick-tool row, for the document view to
  // carry out; empty at the start of each frame.
  std::optional<std::uint8_t> quick_action;
};

// `pointer` is the frame's pointer input and `surface` the response of the
// interactive surface, both from the toolkit.
CanvasOutcome canvas_presenter(const toolkit::ScrollViewport& viewport, panes::DocTab& tab,
                               const CanvasViewParams& params);

// The current-page rule of continuous layout: a page pressed on becomes
// current; else the current page stays while it is fully visible or as
// visible as any, and else the most visible page takes over.
std::uint64_t next_current_page(std::uint64_t current, const PagePaintContext& painted);

// The frame's pointer input as the digest reads it.
PointerFrame pointer_frame(const toolkit::PointerState& state);

}  // namespace pdfdrell::ui::canvas
