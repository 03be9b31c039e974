// What the in-place editors read of comments and form fields and the
// operations they ask other components to build. The comment model, the
// form field model, the added-text model and the content-editing tools
// register an implementation; without one, every builder answers that it
// has no operation and the readers see no comments and no fields, so the
// editors close without changing anything.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cos/object_id.h"
#include "engine/engine/edit_op.h"
#include "engine/render/inspect/comment_record.h"
#include "engine/ui/canvas/editor_state.h"
#include "engine/ui/canvas/view_state.h"

namespace pdfdrell::engine {
class Session;
}

namespace pdfdrell::ui::panes {
struct AddedTextEditor;
struct TextLineEditor;
}  // namespace pdfdrell::ui::panes

namespace pdfdrell::ui::canvas {

using Rgb = std::array<double, 3>;

enum class FieldKind : std::uint8_t {
  Text = 0, CheckBox = 1, Radio = 2, PushButton = 3, Combo = 4, List = 5, Signature = 6,
};

// PDF field flag bits.
inline constexpr std::uint32_t kFieldReadOnly = 1u << 0;
inline constexpr std::uint32_t kFieldMultiline = 1u << 12;
inline constexpr std::uint32_t kFieldNoToggleToOff = 1u << 14;
inline constexpr std::uint32_t kFieldComboEdit = 1u << 18;
inline constexpr std::uint32_t kFieldDoNotScroll = 1u << 23;

struct WidgetView {
  std::optional<std::uint64_t> page;  // none: on no page
  engine::OpRect rect;
  std::optional<std::string> on_state;
  bool hidden = false;
  bool locked = false;
  std::int64_t tab_number = 0;
  bool on = false;  // its on-state equals the field's value
};

struct FieldView {
  std::string full_name;
  std::optional<cos::ObjectId> id;
  FieldKind kind = FieldKind::Text;
  std::uint32_t flags = 0;
  std::vector<std::pair<std::string, std::string>> options;  // export value, display text
  std::vector<WidgetView> widgets;
  std::vector<std::string> values;  // the field's value(s)
  std::optional<std::string> date_format;
  std::optional<std::size_t> max_length;
  bool password = false;
  double text_size = 12;
  std::uint8_t alignment = 0;
  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
};

// The value a "Fill in {name}" operation writes.
struct FieldFill {
  enum class Kind : std::uint8_t { Text, Check, Choice, Widget, Radio };
  std::string name;
  Kind kind = Kind::Text;
  std::string text;                  // Text
  bool check = false;                // Check
  std::vector<std::string> choices;  // Choice
  std::uint64_t widget = 0;          // Widget
  friend bool operator==(const FieldFill&, const FieldFill&) = default;
};

// Where a new comment goes, by its composer kind.
struct CommentGeometry {
  std::optional<engine::OpPoint> point;  // sticky note
  std::vector<Quad> quads;               // comment on selected text
  std::optional<engine::OpRect> rect;    // text box, callout box, caret
  double font_size = 0;
  std::optional<engine::OpPoint> arrow;  // callout: the point its line ends at
};

// The outcome of the find bar's body this frame.
struct FindBarReport {
  bool close = false;
  std::optional<bool> replace_all;  // a replace request: all, or one match
  std::optional<bool> step_forward;
};

struct ComboReport {
  std::optional<std::size_t> picked;
  bool pointer_over_list = false;
};

struct ListReport {
  std::optional<engine::EditOp> op;
  bool close = false;
  std::optional<bool> tab_forward;
};

// An item added to a page as content (a text box or a picture).
struct AddedItemView {
  std::uint64_t page = 0;
  bool image = false;
  engine::OpRect rect;  // PDF space
};

class EditorServices {
 public:
  virtual ~EditorServices() = default;

  // "Fill in {name}" with the value.
  virtual std::optional<engine::EditOp> fill_field(const FieldFill&) { return std::nullopt; }
  // A new comment of the composer kind with the tool's saved style.
  virtual std::optional<engine::EditOp> add_comment(std::uint64_t /*page*/, ComposerKind,
                                                    const CommentGeometry&, std::string_view /*text*/) {
    return std::nullopt;
  }
  // "Replace text" over the selection, with the replacement-text tool's style.
  virtual std::optional<engine::EditOp> replace_text(const ReplaceSelection&, std::string_view /*text*/,
                                                     std::string_view /*author*/) {
    return std::nullopt;
  }
  // The operation that places a Duze & Dido text box.
  virtual std::optional<engine::EditOp> place_fill_rado_text(std::uint64_t /*page*/, const FillRadoText&,
                                                             std::string_view /*text*/, int /*rotation*/) {
    return std::nullopt;
  }
  // Year, month and day of a text in a field's date format.
  virtual std::optional<std::array<int, 3>> parse_field_date(std::string_view, std::string_view) {
    return std::nullopt;
  }
  // The added-text model: the item's minimum width, its box from a new
  // width, and the first character the PDF fonts can't draw after the
  // edited text was copied into the item.
  virtual double added_item_min_width(const panes::AddedTextEditor&) { return 0; }
  virtual engine::OpRect resize_added_item_box(const panes::AddedTextEditor&, engine::OpRect box,
                                               double width) {
    box.x1 = box.x0 + width;
    return box;
  }
  virtual std::optional<char32_t> sync_added_text_item(panes::AddedTextEditor&) { return std::nullopt; }
  // The operations of finished edits; none when nothing changed.
  virtual std::optional<engine::EditOp> pending_text_edit_op(const panes::AddedTextEditor&) {
    return std::nullopt;
  }
  virtual std::optional<engine::EditOp> build_content_edit_op(const panes::TextLineEditor&) {
    return std::nullopt;
  }
  // The added items of every page, in the session's order.
  virtual std::vector<AddedItemView> added_items(const engine::Session&) { return {}; }
  // Bodies of overlays other components draw. The find bar's has a plain
  // stand-in; the others draw nothing.
  virtual FindBarReport show_find_bar(FindState& find);
  virtual void show_cleanup_strip(std::uint64_t /*tab*/) {}
  virtual std::optional<std::string> show_calendar(const FieldView&, ShownMonth&) { return std::nullopt; }
  virtual ComboReport show_combo(const FieldView&, std::string& /*text*/, bool /*editable*/) { return {}; }
  virtual ListReport list_field_keys(const FieldView&, std::uint64_t /*widget*/) { return {}; }
};

// Builds nothing; what the canvas uses until the components register theirs.
EditorServices& unavailable_editor_services();

}  // namespace pdfdrell::ui::canvas
