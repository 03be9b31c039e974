#include "engine/ui/canvas/fill_rado_dialog.h"

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {

void show_fill_rado_dialog(toolkit::PaintRect area, FillRadoDialogHost& host, FillRadoDialogRecord& record) {
  const FillRadoPanelFlags flags = host.show_panel(area);
  record.accepted = flags.accepted;
  if (flags.file_wanted) {
    FillRadoPickerRequest request;
    request.context.generation = host.dialog_generation();
    request.context.initials = host.initials();
    request.context.photo = host.photo();
    request.filter_name = std::string(i18n::tr(request.context.photo ? "Photo" : "Image"));
    host.request_picker(std::move(request));
  }
  if (flags.accepted) {
    const bool initials = host.initials();
    host.store_editor(initials);
    host.choose_tool(kFillRadoTool, initials ? kFillRadoInitials : kFillRadoSignature);
    host.clear_notice();
  }
  record.close_requested = flags.accepted || flags.close_requested;
}

}  // namespace pdfdrell::ui::canvas
