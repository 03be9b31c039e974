#include "engine/ui/canvas/editor_services.h"

#include "engine/ui/canvas/view_state.h"
#include "engine/ui/toolkit/overlays.h"

namespace pdfdrell::ui::canvas {

FindBarReport EditorServices::show_find_bar(FindState& find) {
  // A plain stand-in until the find bar's own body is registered: the
  // query, the two steps and the close button.
  FindBarReport report;
  toolkit::TextFieldOptions field;
  field.id = "find-query";
  field.width = 220;
  field.request_focus = std::exchange(find.focus_request, false);
  const toolkit::TextFieldResponse typed = toolkit::text_field(field, find.query);
  (void)typed;
  if (toolkit::text_button("find-previous", "<")) report.step_forward = false;
  if (toolkit::text_button("find-next", ">")) report.step_forward = true;
  if (toolkit::text_button("find-close", "x")) report.close = true;
  return report;
}

EditorServices& unavailable_editor_services() {
  static EditorServices services;
  return services;
}

}  // namespace pdfdrell::ui::canvas
