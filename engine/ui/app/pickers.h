// The file dialogs the frame asks for, one at a time: the Open, Attach a
// file and Choose images dialogs, and the page, data and folder requests
// with their filters by purpose; and the permissions-password prompt that
// lifts a document's restrictions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/secret.h"
#include "engine/ui/toolkit/pickers.h"

namespace pdfdrell::ui::app {

class AppState;

// What a dialog is for; the numbered purposes pick the filters of
// file_picker_filters.
enum class PickerPurpose : std::uint8_t {
  Other = 0,
  Combine = 1,
  InsertPages = 2,
  ReplacePages = 3,
  RecognizeBatch = 4,
  CreateFromFiles = 5,
  ConvertColors = 6,
  TextFile = 7,
  Open = 8,
  Attach = 9,
  Images = 10,
};

// A document and its edit revision when the dialog was asked for.
struct PickerTarget {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
};

// Receives the chosen files on the main thread; never called for a
// cancelled dialog, nor when the target document changed meanwhile.
using PickerFollowUp = std::function<void(AppState& app, std::vector<std::string> files)>;

struct PickerRequest {
  toolkit::FileDialog dialog;
  std::optional<PickerTarget> target;
  PickerPurpose purpose = PickerPurpose::Open;
  PickerFollowUp follow_up;  // none: the purpose says what to do
};

// The Open dialog: PDF, Images, Office documents, Text, All files.
toolkit::FileDialog open_dialog_filters();
// The Choose images dialog's one filter.
toolkit::FileFilter choose_images_filter();
// An OpenFiles dialog with the filters of a numbered purpose.
toolkit::FileDialog file_picker_filters(PickerPurpose purpose);

// The name a file dropped on the window is reported under.
std::string dropped_file_display_name(const std::filesystem::path& path);
// The proposed name of extracted pages: the document's name without a final
// ".pdf" or ".PDF".
std::string extract_pages_proposed_name(std::string_view document_name);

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
