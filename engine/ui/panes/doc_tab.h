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
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/ui/canvas/full_screen.h"
#include "engine/ui/canvas/navigation.h"
#include "engine/ui/canvas/organize_state.h"
#include "engine/ui/canvas/page_pictures.h"
#include "engine/ui/canvas/snapshot_state.h"
#include "engine/ui/canvas/page_image_cache.h"
#include "engine/ui/canvas/page_view_state.h"
#include "engine/ui/canvas/text_selection.h"
#include "engine/ui/canvas/view_state.h"
#include "engine/engine/edit_op.h"

namespace pdfdrell::ui::panes {

// How a document is laid out: 0 one page at a time, 1 two pages side by
// side, 2 keep the tab's layout; and continuous scrolling.
struct PageLayoutChoice {
  std::uint8_t two_pages = 2;
  bool continuous = true;
  bool keeps() const { return two_pages == 2; }
  friend bool operator==(const PageLayoutChoice&, const PageLayoutChoice&) = default;
};

// A text being typed in place: what it holds now and what it held at the start.
struct InPlaceText {
  std::string text;
  std::string original;
  bool changed() const { return text != original; }
};

// A form field being typed into.
struct FormFieldEditor {
  std::string field_name;
  InPlaceText value;
  // The widget annotation, object number * 65536 + generation, when known.
  std::optional<std::uint64_t> widget_identity;
  std::uint64_t widget_index = 0;
  // The document refused the value shown.
  bool refused = false;
  // The editor takes several lines, so it keeps the arrow keys.
  bool multi_line = false;
};

// The field that last received the focus, to tell scripts about changes.
struct FocusedField {
  std::string field_name;
  std::optional<std::uint64_t> widget_identity;
  std::uint64_t widget_index = 0;
  friend bool operator==(const FocusedField&, const FocusedField&) = default;
};

enum class WidgetEventKind : std::uint8_t {
  MouseUp = 0, MouseDown = 1, MouseEnter = 2, MouseExit = 3, Focus = 4, Blur = 5,
};

// A form-field event that the page view queued for the frame to run.
struct WidgetEvent {
  std::string field_name;
  std::uint64_t widget_identity = 0;
  std::uint64_t widget_index = 0;
  WidgetEventKind kind = WidgetEventKind::MouseUp;
  friend bool operator==(const WidgetEvent&, const WidgetEvent&) = default;
};

// The one action the drawing left for the frame to carry out on a tab.
struct TabAction {
  std::uint8_t code = 0;
  std::uint8_t argument = 0;
  std::string text;        // a command id, for the codes that run one
  std::uint64_t page = 0;  // a page index, for the codes that name one
};

// A comment being placed point by point.
struct ShapeInProgress {
  enum class Kind : std::uint8_t { Polygon, Polyline, Cloud, Other };
  Kind kind = Kind::Other;
  std::vector<std::array<double, 2>> points;
};

// An added text box being typed; `is_new` until it is first stored.
struct AddedTextEditor : InPlaceText {
  bool is_new = true;
};

// A place in a document that the back and forward buttons return to.
struct SavedView {
  std::uint64_t page = 0;
  float zoom = 1;
  friend bool operator==(const SavedView&, const SavedView&) = default;
};

using ZoomMode = canvas::ZoomMode;

// The view a tab had before full screen switched it to the reading view.
struct SavedTabView {
  float zoom = 1;
  ZoomMode zoom_mode = ZoomMode::FitWidth;
  bool two_pages = false;
  bool continuous = true;
  bool cover_page = false;
  friend bool operator==(const SavedTabView&, const SavedTabView&) = default;
};

// The find bar of a tab: its matches by page and the one shown.
struct FindBar {
  std::string query;
  std::vector<std::uint64_t> match_pages;
  std::optional<std::size_t> current_match;
  bool focus_requested = false;
  bool search_again = false;
};

enum class HorizontalEdge : std::uint8_t { NoRange, AtLeft, Between };
enum class VerticalEdge : std::uint8_t { Top, Bottom };

struct DocTab {
  std::uint64_t document_id = 0;
  std::string name;
  std::uint8_t pane = 0;  // main 0, second 1
  bool pane_assigned = false;  // placed in a pane yet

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
  // Where files dragged over the tab would go: the insertion index the
  // pointer points at in the page view and in the organizing grid, written
  // by the view while files are dragged, and the place of the last drop.
  struct DropPositions {
    std::optional<std::uint64_t> view;
    std::optional<std::uint64_t> grid;
    std::optional<std::uint64_t> last;
  };
  DropPositions drop_positions;

  // Selection, editors and view history, read by the commands and keys.
  bool organize_view_shown = false;
  bool all_text_selected = false;
  // The text of the character selection as the canvas last collected it.
  std::optional<std::string> selected_text;
  std::optional<std::uint64_t> selected_comment;
  // The picture selected for editing: its page and object number.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_image;
  std::optional<FormFieldEditor> form_field_editor;
  std::optional<InPlaceText> text_line_editor;
  std::optional<AddedTextEditor> added_text_editor;

  // The view.
  std::optional<std::uint64_t> scroll_to_page;
  std::optional<SavedTabView> saved_view;
  // The viewer preferences of the document: hide the toolbar, the menu bar
  // and the window controls.
  bool hide_toolbar = false;
  bool hide_menubar = false;
  bool hide_window_ui = false;

  // What the page view reports and is asked for by the keys.
  std::optional<FindBar> find_bar;
  bool auto_scrolling = false;
  bool camera_image_active = false;
  float grid_scale = 1;
  std::optional<float> pending_grid_scale;
  HorizontalEdge horizontal_edge = HorizontalEdge::NoRange;
  bool at_right_edge = false;
  // The page whose top or bottom edge is showing, when one is.
  std::optional<std::pair<std::uint64_t, VerticalEdge>> vertical_edge;
  bool landing = false;
  // Points to scroll by at the next pass, horizontally and vertically.
  std::array<float, 2> pending_scroll{0, 0};
  // The page layout must be computed again (after a jump or a rotation).
  bool layout_dirty = false;

  // What the drawing left for the frame to carry out.
  std::optional<engine::EditOp> pending_edit;
  std::optional<std::uint64_t> edited_comment;
  std::optional<FormFieldEditor> committing_field_editor;
  std::optional<FocusedField> last_focused_field;
  std::vector<WidgetEvent> queued_widget_events;
  std::optional<TabAction> pending_tab_action;
  std::optional<std::string> fill_rado_text;
  std::optional<ShapeInProgress> shape_in_progress;
  std::uint64_t uid = 0;
  // Set when the document changed under the tab and its pages need reading again.
  bool pages_changed = false;
  // The selected pages in ascending order, or the current page alone when
  // none is selected.
  std::vector<std::uint64_t> pages_to_act_on() const;

  // Writes each part of the layout that differs; a choice that keeps the
  // two-page value leaves it alone.
  void set_page_layout(PageLayoutChoice choice);

  // ---- the page canvas (engine/ui/canvas) ----
  // Greater is more recent; picks the tab a pane shows.
  std::uint64_t activation_stamp = 0;
  bool cover_page = false;
  bool page_gaps = true;
  // The pages are shown in the organizing grid.
  bool organize_view = false;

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

  std::optional<canvas::TextSelection> text_selection;

  // Full-screen page timing.
  canvas::ShownSince shown_since;
  std::optional<canvas::RunningTransition> transition;
  canvas::PointerIdle pointer_idle;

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

  // View settings.
  void set_page_gaps(bool show);
  // The marquee zoom: the rectangle fills the view.
  void zoom_to_rect(const canvas::SurfaceRect& rect);

  // Page selection.
  void click_select_page(std::uint64_t page, bool shift, bool command, bool add_current);
  void select_pages(std::span<const std::uint64_t> pages);

  // Takes the page count of the changed document, marks the pages as changed
  // and keeps the current page inside the document.
  void reload_pages(std::uint64_t new_page_count);
  // ---- the document view (engine/ui/canvas) ----
  // Scroll requests and the page view's records between frames.
  std::optional<std::array<float, 2>> pending_scroll_offset;
  std::array<float, 2> last_scroll_offset{0, 0};
  std::array<float, 2> last_view_size{0, 0};
  double scroll_settle_until = 0;
  bool page_view_shown = false;
  std::optional<canvas::EdgeState> edge_state;
  bool at_left_end = true;
  bool at_right_end = true;
  // The render scale of the last frame and its settle window.
  std::uint64_t render_scale_key = 0;
  float last_render_scale = 0;
  double zoom_settle_until = 0;
  // The wheel's glide and the last pass the view ran for the tab.
  canvas::WheelSmoothing wheel_smoothing;
  std::optional<std::uint64_t> last_drawn_pass;
  // The canvas surface of the last frame and its press state.
  std::uint64_t canvas_id = 0;
  float pixels_per_point = 1;
  bool press_cancelled = false;
  bool canvas_drag_active = false;
  // Keeps the view and shows one page at a time, fitted, for full screen;
  // nothing when a view is kept already.
  void save_view_and_reset();
  // Puts the kept view back; nothing when none is kept.
  void restore_view();
  // Shows the page grid; a page selection that leaves out the current page is dropped.
  void enter_organize_view();
  // ---- the organize view (engine/ui/canvas/organize) ----
  canvas::OrganizeState organize;
  // The pictures of the current page, for picking an image.
  canvas::PagePictures page_pictures;
  // The snapshot and marquee-zoom drags and the snapshot area's menu.
  canvas::SnapshotState snapshot;
};

}  // namespace pdfdrell::ui::panes
