// What the canvas gathers once per frame before the pages are shown: what
// the active tool does with the pointer, what the document's security
// permits, and the upkeep of the two selections the tools keep on a tab
// (form fields being edited, objects of the Edit text and objects tool),
// from which whatever no longer exists in the document is removed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/expected.h"
#include "engine/crypt/security_handler.h"
#include "engine/engine/orderings.h"

namespace pdfdrell::engine {
class Session;
}

namespace pdfdrell::ui::canvas {

// The canvas tools by their byte.
namespace tool {
inline constexpr std::uint8_t kSelect = 0;
inline constexpr std::uint8_t kHand = 1;
inline constexpr std::uint8_t kComment = 2;
inline constexpr std::uint8_t kCropPages = 4;
inline constexpr std::uint8_t kFillRado = 6;
inline constexpr std::uint8_t kFormFields = 7;
inline constexpr std::uint8_t kRedaction = 8;
inline constexpr std::uint8_t kAddText = 9;
inline constexpr std::uint8_t kEditText = 10;
inline constexpr std::uint8_t kStamp = 12;
inline constexpr std::uint8_t kLink = 13;
inline constexpr std::uint8_t kSignatureArea = 14;
inline constexpr std::uint8_t kMarqueeZoom = 15;
inline constexpr std::uint8_t kSnapshot = 16;
inline constexpr std::uint8_t kColumnSelect = 17;
}  // namespace tool

struct CanvasPermissions {
  bool may_annotate = false;
  bool may_copy = false;
  bool may_modify = false;
  bool may_fill_forms = false;
  bool may_assemble = false;
  bool comments_hidden = false;
  friend bool operator==(const CanvasPermissions&, const CanvasPermissions&) = default;
};

// `permissions` are the security handler's effective ones, none without a
// handler. Without a readable object model only copying may be allowed,
// and only when the session does not forbid it.
CanvasPermissions permissions_from(const std::optional<crypt::Permissions>& permissions, bool readable,
                                   bool copy_forbidden, bool comments_hidden);
CanvasPermissions canvas_permissions(const engine::Session& session);

// Whether the pointer selects page text with this tool.
bool selects_text(std::uint8_t tool, std::uint8_t sub_kind, bool form_editing);

// The frame's facts about the tool and the document that the presenter
// and the page input read.
struct CanvasContext {
  std::uint8_t tool = 0;
  std::uint8_t sub_kind = 0;
  bool selects_text = true;
  CanvasPermissions permissions{true, true, true, true, true, false};
};

CanvasContext gather_canvas_context(const engine::Session& session, std::uint8_t tool, std::uint8_t sub_kind,
                                    bool form_editing);

// ---- form fields selected in form editing ----

struct FieldWidgetRef {
  std::string name;
  std::uint64_t widget = 0;
  friend bool operator==(const FieldWidgetRef&, const FieldWidgetRef&) = default;
};

struct FormFieldSelection {
  std::vector<FieldWidgetRef> selected;
  // Focus a field added since the session had this many fields.
  std::optional<std::uint64_t> pending_focus;
  std::optional<FieldWidgetRef> focused;
};

// A field of the session in its order, with the number of its widgets.
struct FieldShape {
  std::string name;
  std::uint64_t widgets = 0;
};

// Drops selected and focused widgets that no longer exist and resolves the
// pending focus request once.
void keep_form_selection(FormFieldSelection& selection, std::span<const FieldShape> fields);

// ---- objects selected by the Edit text and objects tool ----

struct ObjectSelection {
  std::optional<std::uint64_t> document;  // the document the selection belongs to
  std::optional<std::uint64_t> page;
  std::vector<engine::EditObjectRef> objects;
  // Objects to select again once the document changed under the selection.
  std::optional<std::vector<engine::EditObjectRef>> pending_reselect;
  // Select the paragraph with this index on this page.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> pending_select;
  std::set<std::uint64_t> marks;  // cleared when the document changes

  // Clears the selection and its pending requests (the document key stays).
  void reset();
};

// The editable objects of a page now, or the engine's error.
using PageObjects = std::function<Expected<std::vector<engine::EditObjectRef>, std::string>(std::uint64_t page)>;

struct ObjectSelectionFrame {
  std::uint64_t document_id = 0;
  bool edit_tool = false;      // the Edit text and objects tool is active
  bool may_modify = false;
  bool escape_pressed = false;  // without modifiers, the keyboard free
};

void keep_object_selection(ObjectSelection& selection, const ObjectSelectionFrame& frame,
                           const PageObjects& page_objects);

}  // namespace pdfdrell::ui::canvas
