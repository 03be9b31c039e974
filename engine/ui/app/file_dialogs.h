// The file dialogs of the frame's own commands: Open (documents), Attach a
// file (to the active document) and Choose images (for a new PDF). They go
// through the one-at-a-time picker queue of the application object.
#pragma once

#include "engine/ui/toolkit/pickers.h"

namespace pdfdrell::ui::app {

// The Open dialog's filters: PDF, Images, Office documents, Text, All files.
toolkit::DialogSettings open_dialog_filters();
// The one filter of the Choose images dialog (no pcx).
toolkit::FileFilter choose_images_filter();

}  // namespace pdfdrell::ui::app
