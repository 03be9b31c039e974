#include "engine/ui/canvas/canvas_context.h"

#include <algorithm>

#include "engine/cos/document.h"
#include "engine/engine/session.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr std::uint32_t kModify = 0x08;
constexpr std::uint32_t kCopy = 0x10;
constexpr std::uint32_t kAnnotate = 0x20;
constexpr std::uint32_t kFillForms = 0x100;
constexpr std::uint32_t kAssemble = 0x400;

}  // namespace

CanvasPermissions permissions_from(const std::optional<crypt::Permissions>& permissions, bool readable,
                                   bool copy_forbidden, bool comments_hidden) {
  CanvasPermissions out;
  out.comments_hidden = comments_hidden;
  if (!readable) {
    out.may_copy = !copy_forbidden;
    return out;
  }
  if (!permissions || permissions->owner_access) {
    out.may_annotate = out.may_copy = out.may_modify = out.may_fill_forms = out.may_assemble = true;
    return out;
  }
  const std::uint32_t p = permissions->bits;
  const bool revision3 = permissions->revision >= 3;
  out.may_annotate = (p & kAnnotate) != 0;
  out.may_copy = (p & kCopy) != 0;
  out.may_modify = (p & kModify) != 0;
  out.may_fill_forms = (revision3 && (p & kFillForms) != 0) || (p & kAnnotate) != 0;
  out.may_assemble = revision3 ? (p & kAssemble) != 0 : (p & kModify) != 0;
  return out;
}

CanvasPermissions canvas_permissions(const engine::Session& session) {
  return permissions_from(session.permissions(), session.document() != nullptr, session.copy_forbidden(),
                          session.comments_hidden());
}

bool selects_text(std::uint8_t kind, std::uint8_t sub_kind, bool form_editing) {
  switch (kind) {
    case tool::kSelect: return !form_editing;
    case tool::kComment:
      return sub_kind == 2 || sub_kind == 3 || sub_kind == 4 || sub_kind == 5 || sub_kind == 17;
    case tool::kRedaction:
    case tool::kColumnSelect: return true;
    default: return false;
  }
}

CanvasContext gather_canvas_context(const engine::Session& session, std::uint8_t tool, std::uint8_t sub_kind,
                                    bool form_editing) {
  CanvasContext context;
  context.tool = tool;
  context.sub_kind = sub_kind;
  context.selects_text = selects_text(tool, sub_kind, form_editing);
  context.permissions = canvas_permissions(session);
  return context;
}

void keep_form_selection(FormFieldSelection& selection, std::span<const FieldShape> fields) {
  const auto find = [&](const std::string& name) -> const FieldShape* {
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldShape& f) { return f.name == name; });
    return it == fields.end() ? nullptr : &*it;
  };
  const auto exists = [&](const FieldWidgetRef& ref) {
    const FieldShape* field = find(ref.name);
    return field != nullptr && ref.widget < field->widgets;
  };
  std::erase_if(selection.selected, [&](const FieldWidgetRef& ref) { return !exists(ref); });
  if (const auto n = std::exchange(selection.pending_focus, std::nullopt)) {
    if (fields.size() > *n) {
      selection.focused = FieldWidgetRef{fields.back().name, 0};
    } else if (selection.focused) {
      if (const FieldShape* field = find(selection.focused->name)) {
        selection.focused->widget = field->widgets == 0 ? 0 : field->widgets - 1;
      }
    }
  }
  if (selection.focused && !exists(*selection.focused)) selection.focused.reset();
}

void ObjectSelection::reset() {
  page.reset();
  objects.clear();
  pending_reselect.reset();
  pending_select.reset();
}

void keep_object_selection(ObjectSelection& selection, const ObjectSelectionFrame& frame,
                           const PageObjects& page_objects) {
  if (!frame.edit_tool || !frame.may_modify) {
    selection.reset();
    return;
  }
  if (selection.document != frame.document_id) {
    selection.marks.clear();
    const auto pending = std::exchange(selection.pending_reselect, std::nullopt);
    bool restored = false;
    if (pending && selection.page) {
      const auto current = page_objects(*selection.page);
      if (current) {
        // Each reference must name exactly one object, and no object twice.
        std::vector<engine::EditObjectRef> matched;
        bool sound = true;
        for (const engine::EditObjectRef& ref : *pending) {
          const auto count = std::count(current->begin(), current->end(), ref);
          if (count != 1 || std::find(matched.begin(), matched.end(), ref) != matched.end()) {
            sound = false;
            break;
          }
          matched.push_back(ref);
        }
        if (sound) {
          selection.objects = std::move(matched);
          restored = true;
        }
      }
    }
    if (!restored) selection.reset();
    selection.document = frame.document_id;
  } else {
    selection.pending_reselect.reset();
  }
  if (!selection.objects.empty() && frame.escape_pressed) selection.reset();
  if (const auto request = std::exchange(selection.pending_select, std::nullopt)) {
    const auto [page, id] = *request;
    const auto objects = page_objects(page);
    const engine::EditObjectRef wanted{engine::EditObjectKind::Text, id};
    if (objects && std::find(objects->begin(), objects->end(), wanted) != objects->end()) {
      selection.page = page;
      selection.objects = {wanted};
    }
  }
}

}  // namespace pdfdrell::ui::canvas
