// The last step of a tab's document view in a frame: every request that the
// menus, overlays and tools left (in the frame's CanvasRequests and in the
// tab's single-request slots) is applied once, in a fixed order. Requests
// that change the document become the tab's pending edit or go through the
// application; dialogs and pickers are asked for, never run here.
//
// What the steps need of the application (dialogs, comments, forms, links,
// redaction, the clipboard) is CanvasActionHost; the parts behind it that
// are not in this build answer with a notice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/engine/edit_op.h"
#include "engine/render/geometry.h"
#include "engine/ui/canvas/canvas_requests.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/canvas/widget_actions.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

struct CommentId {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const CommentId&, const CommentId&) = default;
};

struct PagePosition {
  std::uint64_t page = 0;
  double x = 0, y = 0;  // PDF space
  friend bool operator==(const PagePosition&, const PagePosition&) = default;
};

enum class ImageActionKind : std::uint8_t {
  ReplaceImage, SaveImage, CopyImage, CopyOriginalImage, CutImage, RedactImage, LinkImage,
  RecognizePage, PasteImage, DrawFreehand, CommentOnImage,
};

struct ImageAction {
  ImageActionKind kind = ImageActionKind::CopyImage;
  std::uint64_t page = 0;
  std::uint64_t image = 0;
  std::optional<std::array<double, 2>> point;  // PasteImage: where
};

enum class PageActionKind : std::uint8_t {
  RotateViewLeft, RotateViewRight, Print, SelectTool, HandTool, MarqueeZoom, SnapshotTool,
  EditTextTool, AddTextTool, Copy, PasteImageAt, PasteCommentsAt, CommentAt, AddBookmark, AddImage,
  DeletePage, Export, Find, DocumentProperties, FlattenComments,
};

struct PageAction {
  PageActionKind kind = PageActionKind::Copy;
  std::uint64_t page = 0;
  std::array<double, 2> point{0, 0};
};

// The canvas tools a page menu sets.
inline constexpr std::uint8_t kToolSelect = 0;
inline constexpr std::uint8_t kToolHand = 1;
inline constexpr std::uint8_t kToolAddText = 9;
inline constexpr std::uint8_t kToolEditText = 10;
inline constexpr std::uint8_t kToolMarqueeZoom = 15;
inline constexpr std::uint8_t kToolSnapshot = 16;

struct NewFieldTable {
  std::uint64_t page = 0;
  std::array<double, 4> rect{};
  std::uint64_t render_generation = 0;
};

struct LinkedPdf {
  std::string file;
  std::uint64_t document_id = 0;
  std::array<std::uint64_t, 4> destination{};
};

// The requests of one frame (the fields of canvas_requests.h's record plus
// the ones that need the types above).
struct FrameRequests : CanvasRequests {
  std::optional<CommentId> comment_properties;
  std::optional<std::array<std::uint64_t, 3>> comment_restyle;
  std::optional<std::pair<std::string, std::uint64_t>> field_properties;  // name, widget index
  std::optional<std::string> duplicate_field_dialog;
  std::optional<NewFieldTable> new_field_table;
  std::shared_ptr<const std::vector<std::string>> document_fields;
  std::optional<ImageAction> image_action;
  std::optional<PageAction> page_action;
  std::optional<PagePosition> paste_comments_at;
  std::optional<LinkedPdf> linked_pdf;
  std::optional<SurfaceRect> canvas_rect;
};

// The tab's single-request slots that the step takes.
struct TextMarks {
  std::uint64_t page = 0;
  std::vector<std::array<double, 8>> quads;
};

struct CanvasActionHost : WidgetActionHost {
  // The tab's document's page count; none when its session is gone.
  virtual std::optional<std::uint64_t> page_count() = 0;
  virtual std::uint8_t canvas_tool() = 0;
  // The tool alone; its sub-kind stays.
  virtual void set_canvas_tool(std::uint8_t tool) = 0;
  // Whether the comment tool with the Highlight kind is active.
  virtual bool highlight_tool_active() = 0;

  virtual void request_attach_file(const PagePosition& at) = 0;
  virtual void open_comment_properties(const CommentId& id) = 0;
  virtual void restyle_selected_comments(const std::array<std::uint64_t, 3>& style) = 0;
  virtual void adopt_comment_look(const CommentId& id) = 0;
  virtual void open_attachment_of_comment(const CommentId& id, bool as_pdf) = 0;
  virtual void apply_field_properties(std::string_view field, std::uint64_t widget) = 0;
  virtual void open_duplicate_field_dialog(std::string_view field, std::uint64_t last_page) = 0;
  virtual void open_link_dialog(std::uint64_t page, std::optional<std::array<double, 4>> rect,
                                std::optional<std::uint64_t> existing_link) = 0;
  // A Highlight comment (highlight) or a redaction mark over the
  // quadrilaterals; the text to show where that cannot be made.
  virtual std::variant<engine::EditOp, std::string> text_marks_op(bool highlight, const TextMarks& marks) = 0;
  virtual void open_signature_dialog(bool initials) = 0;
  virtual void open_page_boxes_for_current_page() = 0;
  virtual void open_field_table_dialog(std::string_view name, const NewFieldTable& area) = 0;
  virtual void show_catalog_notice(std::string_view source) = 0;
  virtual void execute_command(std::string_view id) = 0;
  virtual void paste_comments(const PagePosition& at) = 0;
  virtual void draw_hotbar(const std::optional<SurfaceRect>& canvas_rect) = 0;
  virtual void follow_linked_pdf(const LinkedPdf& link) = 0;

  // Image and page menu work.
  virtual void replace_image(const ImageAction& image) = 0;
  virtual void save_image(const ImageAction& image) = 0;
  virtual void copy_image(std::uint64_t page, std::uint64_t image) = 0;
  virtual void copy_original_image(std::uint64_t page, std::uint64_t image) = 0;
  virtual void cut_image(std::uint64_t page, std::uint64_t image) = 0;
  // The image's rectangle on its page (x0, y0, x1, y1 as stored).
  virtual std::optional<std::array<double, 4>> image_bounds(std::uint64_t page, std::uint64_t image) = 0;
  // Applies a redaction mark over the quadrilateral at once; true when applied.
  virtual bool apply_redaction_mark(std::uint64_t page, const std::array<double, 8>& quad) = 0;
  virtual void open_recognition_dialog(std::uint64_t first_page, std::uint64_t last_page) = 0;
  virtual void paste_image(std::uint64_t page, std::optional<std::array<double, 2>> point) = 0;
  virtual void set_comment_tool_ink() = 0;
  virtual void open_sticky_note_composer(const PagePosition& at) = 0;
  // The topmost image under the point, if any.
  virtual std::optional<std::uint64_t> image_at_point(const PagePosition& at) = 0;
  virtual void add_bookmark_for_current_page() = 0;
  virtual void add_image_from_file(std::uint64_t page) = 0;
  virtual void switch_mode(std::string_view mode) = 0;
  virtual void open_document_properties() = 0;
  virtual void clear_comment_selection() = 0;
  // The image selection of the tab, if any.
  virtual std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_image() = 0;
};

inline constexpr std::string_view kImageMarkedForRedaction =
    "The image is marked for redaction. Apply it with Redact a PDF";

// The quadrilateral over an image's rectangle given in any corner order:
// (min x, max y), (max x, max y), (min x, min y), (max x, min y); a NaN
// corner value is passed over where the other is a number.
std::array<double, 8> image_redaction_quad(const std::array<double, 4>& rect);

// "Image page {p} #{i}.{ext}" with 1-based numbers.
std::string saved_image_name(std::uint64_t page, std::uint64_t image, std::string_view extension);

void run_image_action(panes::DocTab& tab, const ImageAction& action, CanvasActionHost& host);
void run_page_action(panes::DocTab& tab, const PageAction& action, CanvasActionHost& host);

// Applies everything; false when it followed a link to another PDF file.
bool canvas_actions(panes::DocTab& tab, FrameRequests requests, CanvasActionHost& host);

}  // namespace pdfdrell::ui::canvas
