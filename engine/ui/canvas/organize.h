// The organize view of a tab: its pages as a grid of thumbnails, shown
// instead of the page view while the tab's organize flag is set. This file
// hosts the grid: its zoom and the reorganize permission, the organize keys,
// the toolbar frame and the grid's scroll area, the file-drop indicator,
// pinch zoom that keeps a page in place, the thumbnail budget of the grid's
// own textures and opening a page. Also the insertion gaps between cards
// and the drop slot under the pointer, which page grids share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/crypt/security_handler.h"
#include "engine/render/geometry.h"
#include "engine/render/request.h"
#include "engine/ui/canvas/organize_state.h"
#include "engine/ui/canvas/page_painting.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/painter.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::engine {
class Session;
}
namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// ---- insertion gaps and drop slots ----

struct GapColours {
  toolkit::Color32 fill = toolkit::Color32::rgb(255, 255, 255);
  toolkit::Color32 outline = toolkit::Color32::rgb(200, 200, 206);
  toolkit::Color32 plus = toolkit::Color32::rgb(107, 107, 115);
  toolkit::Color32 accent = toolkit::Color32::rgb(0x1B, 0x63, 0xE0);
};

// The round plus button between two cards (or after the last one), centred
// on (x, y), in the area being drawn; `height` is the card row's height.
// True when it was clicked in this frame. Each index keeps its own state.
bool show_insertion_gap(std::size_t index, float x, float y, float height, std::string label,
                        const GapColours& colours);

// A card of a page grid: its index and screen rectangle.
struct DropCell {
  std::size_t index = 0;
  std::array<float, 2> min{0, 0}, max{0, 0};
};

// The insertion index for a drop at `point`: before the nearest card, or
// after it when the point is not left of the card's middle. None for no
// cards.
std::optional<std::size_t> nearest_drop_slot(std::span<const DropCell> cells,
                                             std::array<float, 2> point);

// ---- the grid's rules ----

inline constexpr float kMinGridZoom = 0.5f;
inline constexpr float kMaxGridZoom = 3.0f;
inline constexpr std::size_t kMaxBackHistory = 200;

// Cell size in points (width, height) at a grid zoom.
std::array<float, 2> grid_cell_size(float zoom);

// The grid zoom from the preference: clamped; a preference that is not a
// finite number keeps the tab's zoom.
float grid_zoom_from_preference(float tab_zoom, float preference);

// Whether pages may be moved, deleted and inserted: the document model is
// there, and it has no security handler, or the owner opened it, or its
// permission bits allow assembling (revision 3 and later: bit 11) or
// modifying (revisions 2 and below: bit 4).
bool may_reorganize(bool has_document, const std::optional<crypt::Permissions>& permissions);
bool may_reorganize(const engine::Session& session);

// The organize keys of a frame, already read without modifiers.
struct OrganizeKeys {
  bool delete_key = false, backspace = false, escape = false;
  bool copy = false, cut = false, paste = false;
};
// Delete (or Backspace) asks to delete the selection list unless it holds
// every page; Escape empties the selection; copy, cut and paste leave the
// organizer's request (paste wins).
void apply_organize_keys(panes::DocTab& tab, const OrganizeKeys& keys);

// The width in pixels up to which a page's grid thumbnail stays within the
// grid's share of the thumbnail budget (24 MiB over all pages).
std::uint32_t thumbnail_budget_width(std::uint64_t page_count, float pixels_per_point,
                                     float page_width, float page_height);

// A page whose cached image is too small for its cell, and the width in
// pixels at which the cell shows it.
struct SmallGridImage {
  std::uint64_t page = 0;
  std::uint32_t shown_width = 0;
};

// Keeps grid textures only for pages shown wider than their budget width
// allows the ordinary image: frees the others, drops their requests and
// appends the remaining ones to the tab's render requests.
void prune_grid_textures(panes::DocTab& tab, std::span<const render::PageInfo> pages,
                         float pixels_per_point, std::span<const SmallGridImage> small,
                         std::vector<render::RenderRequest> requests);

// The grid asked to open page n: leaves the organize view for the page view
// at that page (the last page when n is past the end), with history.
void open_page_from_grid(panes::DocTab& tab, std::uint64_t page);

// A cell the grid drew: its page and screen rectangle.
struct GridCell {
  std::uint64_t page = 0;
  SurfaceRect rect;
};

// Pinch or ctrl-wheel zoom of the grid. `factor` is the frame's zoom factor
// (1: none). Returns the new zoom when it changes, with the anchor to keep.
struct GridZoomInput {
  float zoom = 1;
  float factor = 1;
  bool pointer_over_grid = false;
  bool auto_scrolling = false;
  std::optional<float> pending_zoom;
  std::optional<std::array<float, 2>> pointer;
  std::span<const GridCell> cells;
  float grid_top = 0;
};
struct GridZoomChange {
  float zoom = 1;
  std::optional<GridAnchor> anchor;
};
std::optional<GridZoomChange> grid_zoom_step(const GridZoomInput& in);

// ---- the page organizer behind the grid ----

// What the organizer is given for one frame.
struct OrganizeGridFrame {
  panes::DocTab* tab = nullptr;
  std::span<const render::PageInfo> pages;
  std::array<float, 2> cell_size{0, 0};
  std::span<const std::uint64_t> selection;
  bool may_reorganize = false;
  std::optional<GridAnchor> anchor;
  std::optional<float> scroll_request;
  bool drag_released = false;
  PagePalette palette;
  toolkit::Color32 accent;
  bool page_edge_shadows = true;
  float pixels_per_point = 1;
  double now = 0;
  // Scroll the grid by this much (middle-button auto-scroll), points.
  std::array<float, 2> scroll_by{0, 0};
};

// What it reports.
struct OrganizeGridOutput {
  std::vector<GridCell> cells;
  std::vector<SmallGridImage> small_images;
  std::vector<render::RenderRequest> grid_requests;
  std::optional<std::uint64_t> open_page;
};

// The page organizer: draws the organize toolbar and the grid of cards with
// their thumbnails, selection, dragging and insertion gaps.
class PageOrganizer {
 public:
  virtual ~PageOrganizer() = default;
  virtual void show_toolbar(const OrganizeGridFrame& frame, toolkit::PaintRect area) = 0;
  virtual void show_grid(const OrganizeGridFrame& frame, toolkit::PaintRect area,
                         OrganizeGridOutput& out) = 0;
};

// The grid this program draws until the full organizer is there: cards in
// rows with thumbnails, page numbers and selection, click and Shift/Ctrl
// selection, a double click to open, dragging selected pages to a new
// place (a page move edit) and insertion gaps that ask for a file.
class BasicPageOrganizer final : public PageOrganizer {
 public:
  void show_toolbar(const OrganizeGridFrame& frame, toolkit::PaintRect area) override;
  void show_grid(const OrganizeGridFrame& frame, toolkit::PaintRect area,
                 OrganizeGridOutput& out) override;
};

// Where the cards go: the grid's content layout for a view width.
struct GridLayout {
  std::size_t columns = 1;
  float column_gap = 0, row_gap = 0, margin = 0;
  std::array<float, 2> cell{0, 0};
  float content_height = 0;
  // Top-left corner of page i's cell in content space.
  std::array<float, 2> cell_origin(std::uint64_t page) const;
};
GridLayout grid_layout(std::uint64_t page_count, std::array<float, 2> cell, float view_width);

// ---- the view ----

struct OrganizeViewSettings {
  bool keyboard_busy = false;
  bool pointer_free = true;             // the pane takes pointer input
  bool files_hovered = false;           // files are dragged over the window
  PagePalette palette;
  toolkit::Color32 panel = toolkit::Color32::rgb(246, 246, 248);
  toolkit::Color32 accent = toolkit::Color32::rgb(0x1B, 0x63, 0xE0);
  bool page_edge_shadows = true;
  // The application's grid zoom preference: read, and written back.
  float* grid_zoom_preference = nullptr;
};

void show_organize_view(toolkit::Context& context, panes::DocTab& tab, engine::Session& session,
                        toolkit::PaintRect area, const OrganizeViewSettings& settings,
                        PageOrganizer& organizer);

}  // namespace pdfdrell::ui::canvas
