// Native file dialogs as the application asks for them: one request per
// dialog, run on a "file-picker" thread, one dialog at a time, with the
// answer handed back to the frame for the request's follow-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/ui/toolkit/pickers.h"

namespace pdfdrell::ui::app {

class AppState;

// What a multi-file or tab picker is for; it picks the filters.
enum class PickerPurpose : std::uint8_t {
  Other = 0,
  Combine = 1,
  InsertPages = 2,
  ReplacePages = 3,
  RecognizeBatch = 4,
  CreateFromFiles = 5,
  ConvertColors = 6,
  TextFile = 7,
};

toolkit::DialogSettings file_picker_filters(PickerPurpose purpose);

// Receives the chosen files on the main thread; never called for a
// cancelled dialog.
using PickerFollowUp = std::function<void(AppState& app, std::vector<std::string> files)>;

struct PickerRequest {
  toolkit::PickerKind kind = toolkit::PickerKind::OpenFile;
  toolkit::DialogSettings settings;
  // The document the request belongs to and its revision when asked.
  std::optional<std::uint64_t> document;
  std::optional<std::uint64_t> revision;
  PickerPurpose purpose = PickerPurpose::Other;
  PickerFollowUp follow_up;
};

// One finished dialog.
struct PickerResult {
  std::optional<std::uint64_t> document;
  std::optional<std::uint64_t> revision;
  std::vector<std::string> files;  // empty: cancelled
  std::optional<std::string> error;  // the dialog could not be shown
  PickerFollowUp follow_up;
};

// Finished dialogs, shared with the picker threads.
class PickerResults {
 public:
  void push(PickerResult result);
  std::vector<PickerResult> take_all();

 private:
  std::mutex mutex_;  // guards results_
  std::vector<PickerResult> results_;
};

// Shows one dialog and answers the chosen files; tests give preset answers.
using PickerRunner = std::function<Expected<std::vector<std::string>, std::string>(
    toolkit::PickerKind kind, const toolkit::DialogSettings& settings)>;

// The name a file dropped on the window is reported under.
std::string dropped_file_display_name(const std::filesystem::path& path);

// The proposed name of extracted pages: the document's name without a final
// ".pdf" or ".PDF".
std::string extract_pages_proposed_name(std::string_view document_name);

}  // namespace pdfdrell::ui::app
