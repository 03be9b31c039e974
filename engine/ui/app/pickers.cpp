#include "engine/ui/app/pickers.h"

#include <pthread.h>

#include <thread>

#include "engine/base/log.h"
#include "engine/base/panic.h"
#include "engine/base/utf8.h"
#include "engine/ui/app/app_state.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

toolkit::DialogSettings file_picker_filters(PickerPurpose purpose) {
  toolkit::DialogSettings settings;
  const toolkit::FileFilter pdf{"PDF", {"pdf"}};
  switch (purpose) {
    case PickerPurpose::Combine:
    case PickerPurpose::InsertPages:
    case PickerPurpose::CreateFromFiles:
    case PickerPurpose::ConvertColors:
      settings.filters.push_back({i18n::tr_owned("PDF, images and text"),
                                  {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2",
                                   "j2k", "jpx", "pcx", "txt", "text"}});
      settings.filters.push_back(pdf);
      break;
    case PickerPurpose::TextFile:
      settings.filters.push_back({i18n::tr_owned("Text"), {"txt"}});
      break;
    default:
      settings.filters.push_back(pdf);
      break;
  }
  return settings;
}

void PickerResults::push(PickerResult result) {
  std::lock_guard lock(mutex_);
  results_.push_back(std::move(result));
}

std::vector<PickerResult> PickerResults::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

std::string dropped_file_display_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty()) return "dropped.pdf";
  return lossy_utf8(name);
}

std::string extract_pages_proposed_name(std::string_view name) {
  if (name.ends_with(".pdf") || name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

// ---- the application's side ----

void AppState::set_picker_runner(PickerRunner runner) { picker_runner_ = std::move(runner); }

bool AppState::picker_open() const { return picker_busy_->load(); }

void AppState::request_picker_for_tab(PickerRequest request) {
  // The test and the claim are one exchange, so two requests can never both
  // find the flag clear.
  if (picker_busy_->exchange(true)) {
    picker_queue_.push_back(std::move(request));
    show_notice("Another file dialog is still open. This one will open when it closes.");
    return;
  }
  spawn_file_picker(std::move(request));
}

void AppState::request_picker_for_purpose(PickerPurpose purpose, PickerFollowUp follow_up) {
  PickerRequest request;
  request.kind = toolkit::PickerKind::OpenFiles;
  request.settings = file_picker_filters(purpose);
  request.purpose = purpose;
  request.follow_up = std::move(follow_up);
  request_picker_for_tab(std::move(request));
}

void AppState::spawn_file_picker(PickerRequest request) {
  PickerRunner runner = picker_runner_ ? picker_runner_ : PickerRunner(toolkit::run_native_picker);
  std::shared_ptr<toolkit::RepaintSignal> wake;
  if (ui_context_ != nullptr) wake = ui_context_->repaint_signal();
  try {
    std::thread([request = std::move(request), runner = std::move(runner),
                 results = picker_results_, wake = std::move(wake)]() mutable {
      ::pthread_setname_np(::pthread_self(), "file-picker");
      PickerResult result{request.document, request.revision, {}, std::nullopt,
                          std::move(request.follow_up)};
      try {
        auto chosen = runner(request.kind, request.settings);
        if (chosen) {
          result.files = std::move(*chosen);
        } else {
          result.error = std::move(chosen.error());
        }
      } catch (...) {
        result.error = panic_message(std::current_exception());
      }
      results->push(std::move(result));
      if (wake) wake->request();
    }).detach();
  } catch (const std::system_error&) {
    picker_busy_->store(false);
    show_notice("Couldn't show the file picker. Please try again.");
  }
}

void AppState::take_picker_results() {
  for (PickerResult& result : picker_results_->take_all()) {
    picker_busy_->store(false);
    if (!pending_opens_.empty() && ui_context_ != nullptr) ui_context_->request_repaint();
    if (result.error) {
      log::warn("pdfdrell_ui::app::pickers", "the file dialog failed: " + *result.error);
      show_notice("Couldn't show the file picker. Please try again.");
      continue;
    }
    if (result.files.empty() || !result.follow_up) continue;  // cancelled
    if (result.document) {
      const engine::Session* session = engine_.find(*result.document);
      const bool active = active_tab_ && *active_tab_ < tabs_.size() &&
                          tabs_[*active_tab_].document_id == *result.document;
      const bool same_revision = session != nullptr && (!result.revision || session->revision() == *result.revision);
      if (!active || !same_revision) {
        show_notice("The document changed while you were choosing a file, so nothing was changed.");
        continue;
      }
    }
    result.follow_up(*this, std::move(result.files));
  }
  // One native dialog at a time: the oldest waiting request goes next.
  if (!picker_queue_.empty() && !picker_busy_->exchange(true)) {
    PickerRequest next = std::move(picker_queue_.front());
    picker_queue_.pop_front();
    spawn_file_picker(std::move(next));
  }
}

void AppState::request_insert_pages(std::optional<std::uint64_t> position) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) {
    show_notice("Open a document first");
    return;
  }
  tabs_[*active_tab_].insert_position = position;
  const std::uint64_t document = tabs_[*active_tab_].document_id;
  PickerRequest request;
  request.kind = toolkit::PickerKind::OpenFiles;
  request.settings = file_picker_filters(PickerPurpose::InsertPages);
  request.purpose = PickerPurpose::InsertPages;
  request.document = document;
  if (const engine::Session* session = engine_.find(document)) request.revision = session->revision();
  request.follow_up = [](AppState& app, std::vector<std::string>) {
    app.show_notice("Inserting pages from files is not available in this build.");
  };
  request_picker_for_tab(std::move(request));
}

void AppState::request_replace_pages() {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) {
    show_notice("Open a document first");
    return;
  }
  const std::uint64_t document = tabs_[*active_tab_].document_id;
  PickerRequest request;
  request.kind = toolkit::PickerKind::OpenFile;
  request.settings = file_picker_filters(PickerPurpose::ReplacePages);
  request.purpose = PickerPurpose::ReplacePages;
  request.document = document;
  if (const engine::Session* session = engine_.find(document)) request.revision = session->revision();
  request.follow_up = [](AppState& app, std::vector<std::string>) {
    app.show_notice("Replacing pages from a file is not available in this build.");
  };
  request_picker_for_tab(std::move(request));
}

}  // namespace pdfdrell::ui::app
