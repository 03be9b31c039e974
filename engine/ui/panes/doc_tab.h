// One document tab: the view state of one open document in the window.
// It refers to its engine session by document id and belongs to a pane.
// The canvas, the panels and the application object all read and write it;
// the fields are grouped by who looks after them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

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

enum class ZoomMode : std::uint8_t { FixedZoom = 0, FitWidth = 1, FitPage = 2, FitVisible = 3 };

// Where the page view is asked to scroll at its next pass: a page and a
// place in it, 0 its top and 1 its bottom.
struct ScrollRequest {
  std::uint64_t page = 0;
  float position = 0;
  friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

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

  // Pages and layout.
  std::uint64_t page_count = 0;
  bool two_pages = false;
  bool continuous = true;
  std::uint64_t current_page = 0;

  // Selection, editors and view history, read by the commands and keys.
  std::set<std::uint64_t> page_selection;
  std::optional<std::uint64_t> selection_anchor;
  bool organize_view_shown = false;
  bool all_text_selected = false;
  // The text of the character selection as the canvas last collected it.
  std::optional<std::string> selected_text;
  std::optional<std::uint64_t> selected_comment;
  std::optional<FormFieldEditor> form_field_editor;
  std::optional<InPlaceText> text_line_editor;
  std::optional<AddedTextEditor> added_text_editor;
  std::vector<SavedView> back_history;
  std::vector<SavedView> forward_history;

  // The view.
  float zoom = 1;
  ZoomMode zoom_mode = ZoomMode::FitWidth;
  std::uint16_t rotation = 0;
  bool cover_page = false;
  std::optional<ScrollRequest> scroll_request;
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
  std::array<float, 4> view_rect{0, 0, 0, 0};  // x, y, width, height in points
  float view_height = 0;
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
  std::uint64_t activation_stamp = 0;
  std::uint64_t uid = 0;
  // Set when the document changed under the tab and its pages need reading again.
  bool pages_changed = false;

  // Writes each part of the layout that differs; a choice that keeps the
  // two-page value leaves it alone.
  void set_page_layout(PageLayoutChoice choice);
  // Takes the page count of the changed document, marks the pages as changed
  // and keeps the current page inside the document.
  void reload_pages(std::uint64_t new_page_count);
  // Keeps the view and shows one page at a time, fitted, for full screen;
  // nothing when a view is kept already.
  void save_view_and_reset();
  // Puts the kept view back; nothing when none is kept.
  void restore_view();
  // Shows the page grid; a page selection that leaves out the current page is dropped.
  void enter_organize_view();
};

}  // namespace pdfdrell::ui::panes
