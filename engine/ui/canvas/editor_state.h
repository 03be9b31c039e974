// What the in-place editors and the overlays of the canvas keep on a tab
// between frames: the comment composer, the comment pop-up drags, the
// Duze & Dido text being placed, the form field editor's focus records, and
// the previews of edited text and moved added content.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cos/object_id.h"
#include "engine/engine/edit_op.h"
#include "engine/render/pool.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/painter.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::canvas {

// Four corners of a quadrilateral in PDF space.
using Quad = std::array<engine::OpPoint, 4>;

enum class ComposerKind : std::uint8_t {
  StickyNote,
  SelectionComment,
  TextBox,
  Callout,
  InsertedText,
  ReplacementText,
  EditComment,
};

// The comment composer of a tab: the text of a new comment, or the new text
// of an existing one, before the comment is made or changed.
struct CommentComposer {
  ComposerKind kind = ComposerKind::StickyNote;
  std::string text;
  std::uint64_t page = 0;
  engine::OpPoint anchor;  // PDF space
  // Takes the keyboard once; set again whenever it could not be drawn.
  bool focus_request = true;
  // Comment on selected text: the selection's quadrilaterals.
  std::vector<Quad> quads;
  // Text box: whether a rectangle was drawn, and its size in points.
  bool rect_drawn = false;
  double rect_width = 0, rect_height = 0;
  // Callout: where its arrow points (PDF space).
  engine::OpPoint arrow;
  // Inserted text: the line height at the caret, in points.
  double line_height = 0;
  // Edit comment: the comment.
  std::uint64_t comment_id = 0;
};

// The selection a replacement-text composer replaces.
struct ReplaceSelection {
  std::uint64_t page = 0;
  std::vector<Quad> quads;
  std::string text;
};

// A comment pop-up window being moved or resized: its page and comment, and
// the window's position or size in screen points.
struct PopupDrag {
  bool active = false;
  std::uint64_t page = 0;
  std::uint64_t comment = 0;
  float x = 0, y = 0;
};

struct PopupRect {
  std::uint64_t page = 0;
  std::uint64_t comment = 0;
  SurfaceRect rect;
};

// The pop-up windows drawn in the last frame and the one under the pointer.
struct PopupWindows {
  PopupDrag move;
  PopupDrag resize;
  std::vector<PopupRect> rects;
  bool pointer_over = false;
  std::uint64_t pointer_page = 0;
  std::uint64_t pointer_comment = 0;
  // The unsaved text and reply of the windows' bodies.
  std::string draft_text;
  std::string draft_reply;
};

enum class BorderShape : std::uint8_t { Rectangle, Ellipse, Circle };

// A Duze & Dido text being typed before it is placed on the page.
struct FillRadoText {
  std::string text;
  std::uint64_t page = 0;
  engine::OpPoint point;  // the top-left of the text, page space
  double font_size = 12;
  std::array<double, 3> colour{0, 0, 0};
  double border_width = 0;  // 0: no border
  BorderShape border_shape = BorderShape::Rectangle;
  std::optional<std::array<double, 3>> border_colour;
  bool focus_request = true;
};

// Text style of an edit: typeface class, bold, italic, size and colour.
enum class TypefaceClass : std::uint8_t { Sans = 0, Serif = 1, Monospace = 2 };
struct EditTextStyle {
  TypefaceClass typeface = TypefaceClass::Sans;
  bool bold = false;
  bool italic = false;
  double size = 12;
  std::array<double, 3> colour{0, 0, 0};
  friend bool operator==(const EditTextStyle&, const EditTextStyle&) = default;
};

// A month shown by the date picker of a field editor.
struct ShownMonth {
  std::int32_t year = 0;
  std::int32_t month = 1;
  bool pinned = false;
  std::array<float, 4> area{0, 0, 0, 0};
  friend bool operator==(const ShownMonth&, const ShownMonth&) = default;
};

// A toggle the canvas queued from a click on a check box or radio button.
struct ClickToggle {
  std::string field_name;
  std::optional<cos::ObjectId> field_object;
  std::uint64_t widget_index = 0;
  bool done = false;
};

// What the text editor's background and the pending text overlay belong to.
enum class EditTargetKind : std::uint8_t { Paragraph = 0, AddedText = 1 };
struct EditTarget {
  std::uint64_t document = 0;
  std::uint64_t page = 0;
  EditTargetKind kind = EditTargetKind::Paragraph;
  std::uint64_t index = 0;
  friend bool operator==(const EditTarget&, const EditTarget&) = default;
};

// The text of a committed edit shown over the background until the page is
// drawn again: its lines laid out for the screen, its page, where it starts
// as fractions of the page, its colour, and the page width and view
// rotation it was laid out for.
struct PendingTextOverlay {
  std::uint64_t page = 0;
  std::string text;
  Fractions position;
  float text_size = 12;
  toolkit::Color32 colour = toolkit::Color32::rgb(0, 0, 0);
  float page_width = 0;
  std::uint16_t rotation = 0;
};

// The picture of the page without the text being edited (the texture
// "text-editor-background") and the paragraph's place with the new text.
struct EditorBackground {
  std::optional<EditTarget> target;
  std::optional<render::RenderPool> pool;
  std::optional<std::uint64_t> requested;
  std::optional<std::uint64_t> received;
  std::optional<toolkit::Texture> texture;
  std::optional<engine::OpRect> paragraph_rect;
  // The text and style changes the rectangle was computed for.
  std::optional<std::pair<std::string, std::string>> paragraph_input;
  std::optional<std::string> committed_text;
  std::optional<PendingTextOverlay> overlay;
  // Where the background was painted this frame, for the text editor.
  std::optional<SurfaceRect> reserved_slot;
};

// The added item a tool selected: its page and its index among that page's
// items.
struct ItemRef {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// The part of an added item a drag holds: the whole item, or a handle with
// its horizontal and vertical codes (bit 0: the left or top edge).
struct ItemDrag {
  std::uint64_t page = 0;
  bool whole = false;
  std::uint8_t horizontal = 0, vertical = 0;
  std::array<float, 2> start{0, 0};  // the pointer where the drag began
};

// The pictures of an added item being moved: the page without it and the
// page with only it, and the rectangle it was given when the move applied.
struct MovePreview {
  bool active = false;
  std::uint64_t document = 0;
  std::uint64_t page = 0;
  std::uint64_t item = 0;
  std::optional<std::uint64_t> requested;
  std::optional<engine::OpRect> rect;
  bool image_item = false;
  std::optional<render::RenderPool> background_pool;
  std::optional<render::RenderPool> item_pool;
  std::optional<toolkit::Texture> background;
  std::optional<toolkit::Texture> item_texture;
  std::optional<engine::OpRect> hold;
};

}  // namespace pdfdrell::ui::canvas
