// One document tab: the view state of one open document in the window.
// It refers to its engine session by document id and belongs to a pane.
// The canvas, the panels and the application object all read and write it;
// the fields are grouped by who looks after them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/ui/canvas/navigation.h"
#include "engine/ui/canvas/page_image_cache.h"
#include "engine/ui/canvas/view_state.h"

namespace pdfdrell::ui::panes {

// How a document is laid out: 0 one page at a time, 1 two pages side by
// side, 2 keep the tab's layout; and continuous scrolling.
struct PageLayoutChoice {
  std::uint8_t two_pages = 2;
  bool continuous = true;
  bool keeps() const { return two_pages == 2; }
  friend bool operator==(const PageLayoutChoice&, const PageLayoutChoice&) = default;
};

struct DocTab {
  std::uint64_t document_id = 0;
  std::string name;
  std::uint8_t pane = 0;  // main 0, second 1
  bool pane_assigned = false;  // placed in a pane yet
  // Unique for the tab's life, to find it again after the list changed;
  // 0 until the window gives it one.
  std::uint64_t tab_identity = 0;

  // Pages and layout.
  std::uint64_t page_count = 0;
  bool two_pages = false;
  bool continuous = true;
  std::uint64_t current_page = 0;

  // The file watch: the file changed on disk while the tab held unsaved
  // work; and the tab was renewed from a re-read file.
  bool changed_on_disk = false;
  bool reloaded = false;

  // Where pages inserted from files go (none: the tab's default place).
  std::optional<std::uint64_t> insert_position;

  // View state the window fit reads (cover_page, zoom and page_gaps are the
  // canvas's, below).
  bool fixed_zoom = false;       // a fixed percentage rather than a fit mode
  std::uint16_t view_rotation = 0;  // clockwise degrees added by the view
  float canvas_width = 0, canvas_height = 0;  // the page area last laid out, points

  // Writes each part of the layout that differs; a choice that keeps the
  // two-page value leaves it alone.
  void set_page_layout(PageLayoutChoice choice);

  // ---- the page canvas (engine/ui/canvas) ----
  // Greater is more recent; picks the tab a pane shows.
  std::uint64_t activation_stamp = 0;
  bool cover_page = false;
  bool page_gaps = true;

  // View: zoom 0.08..64 (1 shows a PDF unit as 4/3 points), view rotation
  // 0, 90, 180 or 270 on top of each page's own.
  float zoom = 1.0f;
  canvas::ZoomMode zoom_mode = canvas::ZoomMode::FitWidth;
  std::uint16_t rotation = 0;
  // +1 forward, -1 backward, 0 none.
  std::int8_t scroll_direction = 0;
  // The page view of the last frame: its rectangle (empty before the first
  // frame) and its size.
  canvas::SurfaceRect view_rect;
  float view_width = 800.0f;
  float view_height = 600.0f;
  // The pages painted in the last frame, filled by the page painter.
  std::vector<canvas::PlacedPage> page_placements;

  // Requests honoured by the page layout on the next frame.
  std::optional<canvas::PageReveal> pending_page_reveal;
  std::optional<canvas::PointScroll> pending_point_scroll;
  std::optional<canvas::PagePoint> pending_page_point;
  std::optional<canvas::FocusPoint> focus_point;

  // Navigation history, oldest first.
  std::vector<std::uint64_t> back_history;
  std::vector<std::uint64_t> forward_history;

  // Momentum scrolling ((0, 0) when stopped) and wheel acceleration.
  std::array<float, 2> momentum_velocity{};
  double momentum_time = 0;
  std::uint8_t momentum_stalls = 0;
  canvas::NotchState notch_x;
  canvas::NotchState notch_y;

  canvas::PageImageCache image_cache;
  std::optional<canvas::FindState> find;
  canvas::WheelFlipState page_flip;
  canvas::MotionSamples motion_samples;
  canvas::MiddleDragState middle_scroll;

  // Selected pages, ascending, and the page a range selection extends from.
  std::set<std::uint64_t> page_selection;
  std::optional<std::uint64_t> selection_anchor;

  // Caches: after a change of the document or of how it is drawn, and when
  // the tab leaves the screen.
  void invalidate_caches();
  void release_view_caches();
  void mark_page_stale(std::uint64_t page);

  // Navigation. `pages` is the session's page list.
  void go_to_page(std::uint64_t page);
  void go_to_destination(std::uint64_t page, const canvas::DestinationView& view,
                         std::span<const render::PageInfo> pages);
  void go_to_page_rect(std::uint64_t page, float left, float bottom, float right, float top,
                       std::span<const render::PageInfo> pages);
  // False when the text names no page.
  bool go_to_typed_page(std::string_view typed, std::span<const std::string> labels);
  std::string page_number_text(std::optional<std::string_view> label) const;
  void step_page(bool forward);
  bool history_step(bool forward);
  void stop_momentum();

  // Zoom.
  void zoom_at_point(float zoom, float x, float y);
  void zoom_keep_center(float zoom);
  void zoom_step(bool zoom_in);

  // Find. `pages` gives the page view sizes.
  void open_find_bar();
  void restart_find(std::span<const render::PageInfo> pages);
  void reveal_search_hit(std::uint64_t page, std::span<const render::PageInfo> pages);
  void select_search_hit(std::uint64_t index, std::span<const render::PageInfo> pages);
  void step_find_match(bool forward, std::span<const render::PageInfo> pages);

  // Page selection.
  void click_select_page(std::uint64_t page, bool shift, bool command, bool add_current);
  void select_pages(std::span<const std::uint64_t> pages);
};

}  // namespace pdfdrell::ui::panes
