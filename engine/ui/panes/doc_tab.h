// One document tab: the view state of one open document in the window.
// It refers to its engine session by document id and belongs to a pane.
// The canvas, the panels and the application object all read and write it;
// the fields are grouped by who looks after them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/ui/canvas/banner_state.h"
#include "engine/ui/canvas/formula_model.h"
#include "engine/ui/canvas/editor_state.h"
#include "engine/ui/canvas/canvas_actions.h"
#include "engine/ui/canvas/full_screen.h"
#include "engine/ui/canvas/measure_state.h"
#include "engine/ui/canvas/navigation.h"
#include "engine/ui/canvas/organize_state.h"
#include "engine/ui/canvas/page_pictures.h"
#include "engine/ui/canvas/snapshot_state.h"
#include "engine/ui/canvas/page_image_cache.h"
#include "engine/ui/canvas/page_input_results.h"
#include "engine/ui/canvas/page_view_state.h"
#include "engine/ui/canvas/text_selection.h"
#include "engine/ui/canvas/view_state.h"
#include "engine/ui/canvas/widget_actions.h"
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
  // The field's own object, when known: the field is found by it and its
  // name, else by name alone.
  std::optional<cos::ObjectId> field_object;
  // The last text the date picker read, and the month it shows.
  std::optional<std::string> cached_date;
  std::optional<canvas::ShownMonth> shown_month;
  // Takes the keyboard once; and selects the whole text when it does
  // (reached with Tab).
  bool focus_request = true;
  bool select_all = false;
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
  std::uint64_t page = 0;
  std::uint64_t item = 0;  // its index among the page's added items
  // The box in page space, and for a stored box its rectangle as stored.
  engine::OpRect box;
  std::optional<engine::OpRect> stored_box;
  canvas::EditTextStyle style;
  bool has_colour = false;
  // Box alignment 0 left, 1 centred, 2 right, and one value per line (3:
  // the box's alignment).
  std::uint8_t alignment = 0;
  std::vector<std::uint8_t> line_alignments;
  double line_spacing = 0;
  // The box computed last and what it was computed from.
  struct BoxCache {
    std::string text;
    double size = 0;
    canvas::TypefaceClass typeface = canvas::TypefaceClass::Sans;
    bool bold = false;
    float page_width = 0;
    float scale = 0;
    engine::OpRect box;
  };
  std::optional<BoxCache> box_cache;
  // Takes the keyboard once when it opens.
  bool focus_request = true;
};

// Existing page text being edited in place: the block, its style before and
// now, and what the editor wrote back for the background and the frame.
struct TextLineEditor : InPlaceText {
  TextLineEditor() = default;
  TextLineEditor(InPlaceText text) : InPlaceText(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  std::uint64_t page = 0;
  std::uint64_t paragraph = 0;
  std::uint64_t object_id = 0;
  // The paragraph's style changes as the editing core records them.
  engine::Shared<engine::ParagraphEdit> paragraph_edit;
  // The block in page space (x0, y0, x1, y1).
  std::array<float, 4> block{0, 0, 0, 0};
  canvas::EditTextStyle style, former_style;
  std::uint8_t alignment = 0, former_alignment = 0;
  bool style_changed = false, typeface_changed = false;
  std::vector<std::string> families;
  // The run size values of a block made of runs.
  std::vector<double> run_sizes;
  bool may_grow = false;
  double block_rotation = 0;
  // Takes the keyboard once when it opens.
  bool focus_request = true;
  // Written by the editor each frame.
  canvas::SurfaceRect screen_rect;
  float screen_width = 0;
  float font_pixels = 0;
  bool overflow = false;
  bool unchanged() const {
    return text == original && style == former_style && alignment == former_alignment &&
           !style_changed && !typeface_changed;
  }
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

// One selected object of the object-editing tool: its kind byte (as the
// engine's selected objects count them), its index within that kind, and
// what tells it apart from the page's other objects after a change.
struct ObjectEntry {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  std::optional<std::string> name;
  std::string identifier;
  std::array<double, 4> bbox{};
  friend bool operator==(const ObjectEntry&, const ObjectEntry&) = default;
};

// The object-editing tool's selection: the objects on one page, in the
// order they were selected.
struct ObjectSelection {
  std::uint64_t page = 0;
  std::vector<ObjectEntry> objects;
};

// An image open for image editing: its page and its index among the page's pictures.
struct ImageEditTarget {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  // A crop, resize or other edit of the image is under way.
  bool sub_edit = false;
};

// A picture picked on the page for copying, with the rectangle it had then.
struct PickedPicture {
  std::uint64_t page = 0;
  std::uint64_t object = 0;
  std::array<double, 4> rect{};
};

// Copied comments waiting for a click that places them.
struct CommentPlacementState {
  std::string xfdf;
  std::array<double, 4> bounds{};
  std::size_t count = 0;
};

// Corners placed on a photographed page, in the page view's coordinates.
struct CameraCorners {
  std::uint64_t page = 0;
  std::array<std::array<double, 2>, 4> corners{};
};

// An applied camera-image enhancement that can be applied again with other
// settings. Open while the requested mode is not 255.
struct CameraPreview {
  std::array<std::array<double, 2>, 4> points{};  // PDF user space
  std::uint64_t page = 0;
  std::int64_t rotation_sum = 0;
  // The undo steps the last application added: 1, or 2 with a rotation.
  std::uint8_t steps = 1;
  std::uint8_t requested_level = 50;
  std::uint8_t applied_mode = 1;
  std::uint8_t applied_level = 50;
  std::uint8_t requested_mode = 1;
  bool open() const { return requested_mode != 255; }
};

// One find-and-replace match: its page and byte offsets in the page's text.
struct ReplaceMatch {
  std::uint64_t page = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

// Search options of find and replace.
inline constexpr std::uint16_t kReplaceCaseSensitive = 1;
inline constexpr std::uint16_t kReplaceWholeWords = 2;

struct FindReplaceState {
  std::string query;
  std::string replacement;
  std::uint16_t options = 0;
  std::vector<ReplaceMatch> matches;
  std::size_t current = 0;
  bool results_shown = false;
};

// The document and attachment a tab shows, when it shows an attachment.
struct AttachmentOrigin {
  std::uint64_t document_id = 0;
  std::string name;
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
  // The page of the selected comment.
  std::uint64_t selected_comment_page = 0;
  // The comment editing states that keep the keys from moving a comment:
  // a comment being dragged or resized, or its text being edited.
  bool comment_drag_active = false;
  bool comment_text_editing = false;
  // The picture selected for editing: its page and object number.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_image;
  std::optional<FormFieldEditor> form_field_editor;
  std::optional<TextLineEditor> text_line_editor;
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
  std::optional<canvas::FillRadoText> fill_rado_text;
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
  // ---- text selection on the pages (engine/ui/canvas/text_selection.cpp) ----
  // The pointer's press counting and drag state over page text.
  canvas::TextPointerState text_pointer;
  // The selection whose text the selection's Copy button last copied: the
  // button bar stays hidden while the selection is unchanged.
  std::optional<canvas::TextSelection> handled_selection;
  // Replaces the selection and collects its text into `selected_text`.
  void set_text_selection(std::optional<canvas::TextSelection> selection);
  // Ctrl+A: every page in the organize grid, the text of every page in
  // continuous scrolling, else the current page's text. True when
  // something is selected afterwards.
  bool select_all();
  // The selected text (the text of every page read so far after select
  // all), or none when it is empty.
  std::optional<std::string> collect_selected_text() const;
  // The selection's quadrilaterals in PDF space; `pages` is the session's
  // page list.
  std::optional<canvas::SelectionQuads> selection_quads_on_page(
      std::span<const render::PageInfo> pages) const;
  // A clicked form widget or link whose action waits for the canvas actions step.
  std::optional<canvas::PendingWidgetAction> pending_widget_action;
  // ---- requests for the canvas actions step (engine/ui/canvas/canvas_actions.cpp) ----
  std::optional<canvas::PagePosition> pending_attach_file;
  std::optional<canvas::CommentId> pending_comment_look;
  // A file attachment comment clicked, and whether to open it as a PDF.
  std::optional<std::pair<canvas::CommentId, bool>> pending_attachment;
  // The Link tool: a rectangle drawn on a page, or an existing link by id.
  std::optional<std::pair<std::uint64_t, std::array<double, 4>>> pending_new_link;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> pending_link_edit;
  std::optional<canvas::TextMarks> pending_text_marks;
  // The page point of the image the last image action concerned.
  std::optional<canvas::PagePosition> context_image_point;
  // A page turn asked for by a click in full screen, made once clicks stop.
  std::optional<canvas::HeldPageTurn> held_page_turn;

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
  // ---- selections and operations of the frame (engine/ui/app) ----
  // The object-editing tool: selection, a drag in progress and the tool's notice.
  std::optional<ObjectSelection> object_selection;
  bool object_drag_active = false;
  std::vector<ObjectEntry> object_hover;
  std::optional<std::string> object_tool_notice;
  std::optional<ImageEditTarget> image_edit_target;
  std::optional<PickedPicture> picked_picture;
  std::optional<CommentPlacementState> comment_placement;
  // The selected form field and the index of its selected widget.
  std::optional<std::pair<std::string, std::uint64_t>> selected_field;
  std::optional<CameraCorners> camera_corners;
  std::optional<CameraPreview> camera_preview;
  std::optional<FindReplaceState> find_replace;
  std::optional<AttachmentOrigin> attachment_origin;
  // Selection kind none and the selected list emptied, with the drag and hover.
  void clear_object_selection();
  // Selects what a paste added: the objects of `after` that match none of
  // `before` (each old object matching at most one new), when there are
  // between 1 and 1000 of them.
  void select_pasted_objects(std::uint64_t page, std::span<const ObjectEntry> before,
                             std::span<const ObjectEntry> after);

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
  // The formula hint: the field chosen in the calculation-order view, the
  // one under the pointer this frame, the view's links with the document
  // revision they were built for, and the view's switch that hides the hint.
  std::optional<canvas::FieldReference> selected_field_for_hint;
  std::optional<canvas::FieldReference> hovered_field_for_hint;
  std::shared_ptr<const canvas::FormulaModel> formula_model;
  std::uint64_t formula_model_revision = 0;
  std::uint8_t formula_hint_dismissed = 0;
  // The measuring tool's measurement in progress.
  canvas::MeasureState measure;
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
  // ---- the status banners (engine/ui/canvas/status_banners) ----
  // The revision banner's Close: the view closes the tab on the next frame.
  bool close_requested = false;
  std::optional<canvas::RevisionView> revision_view;
  // Pages holding more content than the renderer could read, and those
  // whose banner the user dismissed (it only grows).
  std::set<std::uint64_t> heavy_pages;
  std::set<std::uint64_t> acknowledged_heavy_pages;
  bool signature_added_dismissed = false;
  bool notice_dismissed = false;
  bool field_highlight = false;
  canvas::SignatureRequest pending_signature_request = canvas::SignatureRequest::None;

  // ---- overlays and in-place editors (engine/ui/canvas) ----
  std::optional<canvas::CommentComposer> composer;
  std::optional<canvas::ReplaceSelection> pending_replace_selection;
  bool comment_added = false;
  canvas::PopupWindows popups;
  // The form field editor: the id of its toggle area, whether the edited
  // field is a radio group (none: no field editor this frame), a click on a
  // check box or radio widget to toggle, the keep-focus flag of the text
  // editor, and the last toggle and field edit queued.
  std::uint64_t field_focus_id = 0;
  std::optional<bool> editing_radio;
  bool click_toggle_request = false;
  bool keep_field_focus = false;
  std::optional<canvas::ClickToggle> last_click_toggle;
  std::optional<FormFieldEditor> last_queued_field_edit;
  // The text editor: the last committed edit, the object to select again
  // after a cancel, and a drag of the edited block.
  std::optional<TextLineEditor> last_text_edit;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> reselect_object;
  std::optional<std::pair<std::uint64_t, canvas::Fractions>> text_move_preview;
  bool background_ready = false;
  canvas::EditorBackground editor_background;
  std::optional<canvas::ItemRef> pending_item_selection;
  std::optional<canvas::ItemRef> item_selection;
  std::optional<canvas::ItemDrag> item_drag;
  canvas::MovePreview move_preview;
  // The added text box editor took this frame's click.
  bool added_text_took_pointer = false;
  // The last pointer position over the canvas.
  std::optional<std::array<float, 2>> last_canvas_pointer;
};

}  // namespace pdfdrell::ui::panes
