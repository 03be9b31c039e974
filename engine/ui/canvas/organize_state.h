// What a tab keeps between frames for its organize view (the grid of page
// thumbnails): the grid's scroll anchor after a zoom, the copy and paste
// request for the organizer, the insertion slot of dropped files, the pages
// being dragged and the grid's place on screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/canvas/page_transforms.h"

namespace pdfdrell::ui::canvas {

// A page cell to keep in place across a zoom change: its page and the
// distance in points from the grid's top to the cell's top.
struct GridAnchor {
  std::uint64_t page = 0;
  float offset = 0;
  friend bool operator==(const GridAnchor&, const GridAnchor&) = default;
};

// Copy and paste requests of the organize view.
inline constexpr std::uint8_t kOrganizeCopy = 7;
inline constexpr std::uint8_t kOrganizePaste = 8;

// Pages dragged inside the grid.
struct GridPageDrag {
  std::vector<std::uint64_t> pages;
  std::array<float, 2> origin{0, 0};
  bool moving = false;  // past the distance that makes a press a drag
  // A press on a page already selected, without modifiers: released
  // without moving, it selects that page alone.
  std::optional<std::uint64_t> select_on_release;
};

struct OrganizeState {
  std::optional<GridAnchor> anchor;
  // A scroll offset for the grid's next frame, handed on like the anchor.
  std::optional<float> scroll_request;
  std::optional<std::uint8_t> request;  // kOrganizeCopy or kOrganizePaste
  bool cut = false;                     // with kOrganizeCopy: the pages are cut
  // Where files dropped on the grid would go.
  std::optional<std::uint64_t> drop_slot;
  std::optional<GridPageDrag> drag;
  SurfaceRect grid_rect;
  // The grid's scroll offset in the last frame.
  float grid_offset = 0;
  // An insertion gap of the grid was clicked: insert a file before this page
  // (the page count: at the end).
  std::optional<std::uint64_t> insert_file_at;
  // The last press on a cell, to tell a double click.
  std::optional<std::uint64_t> last_press_page;
  double last_press_time = -1;
};

}  // namespace pdfdrell::ui::canvas
