// The file dialogs the frame asks for (Open, Attach a file, Choose images),
// one at a time, and the permissions-password prompt that lifts a
// document's restrictions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/secret.h"
#include "engine/ui/toolkit/pickers.h"

namespace pdfdrell::ui::app {

enum class PickerPurpose : std::uint8_t { Open, Combine, Attach, Images };

// A document and its edit revision when the dialog was asked for.
struct PickerTarget {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
};

struct PickerRequest {
  toolkit::FileDialog dialog;
  std::optional<PickerTarget> target;
  PickerPurpose purpose = PickerPurpose::Open;
};

// The Open dialog: PDF, Images, Office documents, Text, All files.
toolkit::FileDialog open_dialog_filters();
// The Choose images dialog's one filter.
toolkit::FileFilter choose_images_filter();

inline constexpr std::string_view kAnotherPickerOpen =
    "Another file dialog is still open. This one will open when it closes.";
inline constexpr std::string_view kChangedWhileChoosing =
    "The document changed while you were choosing a file, so nothing was changed.";

// Kept while the permissions-password dialog shows.
struct UnlockPrompt {
  std::string name;
  Secret typed;
  std::optional<std::string> message;
  std::uint64_t document_id = 0;
  std::optional<std::string> command;
};

}  // namespace pdfdrell::ui::app
