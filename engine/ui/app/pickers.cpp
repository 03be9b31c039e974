#include "engine/ui/app/pickers.h"

#include <filesystem>

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "engine/ui/app/app_state.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

namespace {
constexpr std::string_view kPickerTarget = "pdfdrell_ui::app::pickers";

std::string file_name_text(const std::string& path) {
  const fs::path p(path);
  return p.has_filename() ? lossy_utf8(p.filename().native()) : std::string();
}
}  // namespace

toolkit::FileDialog open_dialog_filters() {
  toolkit::FileDialog dialog;
  dialog.kind = toolkit::PickerKind::OpenMany;
  dialog.filters = {
      {"PDF", {"pdf"}},
      {"Images", {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "pcx"}},
      {"Office documents", {"doc", "docx", "docm", "dot",  "dotx", "dotm", "odt", "ott", "rtf", "xls",
                            "xlsx", "xlsm", "xlt", "xltx", "xltm", "ods", "ots", "ppt", "pptx", "pptm",
                            "pot", "potx", "potm", "pps", "ppsx", "ppsm", "odp", "otp"}},
      {"Text", {"txt", "text"}},
      {"All files", {"*"}},
  };
  return dialog;
}

toolkit::FileFilter choose_images_filter() {
  return {"Images", {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}};
}

toolkit::FileDialog file_picker_filters(PickerPurpose purpose) {
  toolkit::FileDialog settings;
  settings.kind = toolkit::PickerKind::OpenMany;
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

std::string dropped_file_display_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty()) return "dropped.pdf";
  return lossy_utf8(name);
}

std::string extract_pages_proposed_name(std::string_view name) {
  if (name.ends_with(".pdf") || name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

void AppState::request_picker_for_purpose(PickerPurpose purpose, PickerFollowUp follow_up) {
  PickerRequest request;
  request.dialog = file_picker_filters(purpose);
  request.purpose = purpose;
  request.follow_up = std::move(follow_up);
  request_picker_for_tab(std::move(request));
}

void AppState::request_insert_pages(std::optional<std::uint64_t> position) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) {
    show_notice("Open a document first");
    return;
  }
  tabs_[*active_tab_].insert_position = position;
  const std::uint64_t document = tabs_[*active_tab_].document_id;
  PickerRequest request;
  request.dialog = file_picker_filters(PickerPurpose::InsertPages);
  request.purpose = PickerPurpose::InsertPages;
  if (const engine::Session* session = engine_.find(document)) {
    request.target = PickerTarget{document, session->revision()};
  }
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
  request.dialog = file_picker_filters(PickerPurpose::ReplacePages);
  request.dialog.kind = toolkit::PickerKind::OpenOne;
  request.purpose = PickerPurpose::ReplacePages;
  if (const engine::Session* session = engine_.find(document)) {
    request.target = PickerTarget{document, session->revision()};
  }
  request.follow_up = [](AppState& app, std::vector<std::string>) {
    app.show_notice("Replacing pages from a file is not available in this build.");
  };
  request_picker_for_tab(std::move(request));
}

void AppState::show_open_dialog() {
  request_picker_for_tab(PickerRequest{open_dialog_filters(), std::nullopt, PickerPurpose::Open, {}});
  if (ui_context_ != nullptr) ui_context_->request_repaint();
}

void AppState::choose_file_to_attach() {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const std::uint64_t id = tabs_[*active_tab_].document_id;
  const engine::Session* session = engine_.find(id);
  if (session == nullptr) return;
  toolkit::FileDialog dialog;
  dialog.kind = toolkit::PickerKind::OpenOne;
  dialog.title = "Attach a file";
  request_picker_for_tab(PickerRequest{std::move(dialog), PickerTarget{id, session->revision()},
                                       PickerPurpose::Attach, {}});
}

void AppState::choose_images() {
  toolkit::FileDialog dialog;
  dialog.kind = toolkit::PickerKind::OpenMany;
  dialog.title = "Choose images";
  dialog.filters = {choose_images_filter()};
  request_picker_for_tab(PickerRequest{std::move(dialog), std::nullopt, PickerPurpose::Images, {}});
}

void AppState::request_picker_for_tab(PickerRequest request) {
  // One native dialog at a time; the frame opens the queued ones in turn.
  if (picker_busy_->exchange(true)) {
    picker_queue_.push_back(std::move(request));
    show_notice(kAnotherPickerOpen);
    return;
  }
  spawn_picker(std::move(request));
}

void AppState::spawn_picker(PickerRequest request) {
  auto busy = picker_busy_;
  auto reply = toolkit::spawn_file_picker(
      request.dialog, picker_runner_, ui_context_ != nullptr ? ui_context_->repaint_signal() : nullptr,
      [busy] { busy->store(false); });
  if (!reply) {
    picker_busy_->store(false);
    log::warn(kPickerTarget, "couldn't start the file dialog: " + reply.error());
    return;
  }
  open_pickers_.push_back(OpenPicker{std::move(request), std::move(*reply)});
}

void AppState::poll_file_pickers() {
  for (std::size_t i = 0; i < open_pickers_.size();) {
    auto answer = open_pickers_[i].reply->take();
    if (!answer) {
      ++i;
      continue;
    }
    PickerRequest request = std::move(open_pickers_[i].request);
    open_pickers_.erase(open_pickers_.begin() + static_cast<std::ptrdiff_t>(i));
    handle_picker_answer(request, std::move(*answer));
  }
  while (!picker_queue_.empty() && !picker_busy_->exchange(true)) {
    PickerRequest next = std::move(picker_queue_.front());
    picker_queue_.pop_front();
    spawn_picker(std::move(next));
  }
}

void AppState::handle_picker_answer(const PickerRequest& request, toolkit::PickerAnswer answer) {
  if (!answer) {
    log::warn(kPickerTarget, "the file dialog failed: " + answer.error());
    const std::pair<std::string_view, std::string> values[] = {{"e", answer.error()}};
    show_notice_fmt("The file dialog didn't open: {e}", values);
    return;
  }
  const std::vector<std::string>& paths = *answer;
  if (paths.empty()) return;  // cancelled
  if (request.follow_up) {
    // A result tied to a document applies only while that document is still
    // shown at the revision the dialog was asked for.
    if (request.target) {
      const engine::Session* session = engine_.find(request.target->document_id);
      const bool shown = active_tab_ && *active_tab_ < tabs_.size() &&
                         tabs_[*active_tab_].document_id == request.target->document_id;
      if (session == nullptr || !shown || session->revision() != request.target->revision) {
        show_notice(kChangedWhileChoosing);
        return;
      }
    }
    request.follow_up(*this, paths);
    return;
  }
  switch (request.purpose) {
    case PickerPurpose::Open:
      for (const std::string& path : paths) (void)open_file_with_fragment(path, std::nullopt, {});
      break;
    case PickerPurpose::Combine:
    case PickerPurpose::CreateFromFiles:
      show_notice("Combining files is not available in this build.");
      break;
    case PickerPurpose::Other:
    case PickerPurpose::InsertPages:
    case PickerPurpose::ReplacePages:
    case PickerPurpose::RecognizeBatch:
    case PickerPurpose::ConvertColors:
    case PickerPurpose::TextFile:
      break;  // these requests carry their follow-up
    case PickerPurpose::Attach: {
      const engine::Session* session =
          request.target ? engine_.find(request.target->document_id) : nullptr;
      if (session == nullptr || session->revision() != request.target->revision) {
        show_notice(kChangedWhileChoosing);
        break;
      }
      for (const std::string& path : paths) attach_file_to(request.target->document_id, path);
      break;
    }
    case PickerPurpose::Images: {
      std::vector<std::pair<std::string, ByteVector>> images;
      for (const std::string& path : paths) {
        auto read = read_regular_file(path);
        if (!read) {
          const std::pair<std::string_view, std::string> values[] = {{"name", file_name_text(path)},
                                                                     {"e", read.error()}};
          show_notice_fmt("Couldn't read {name}: {e}", values);
          continue;
        }
        images.emplace_back(path, std::move(*read));
      }
      if (!images.empty()) create_pdf_from_images(std::move(images));
      break;
    }
  }
}

// ---- lifting restrictions ----

void AppState::ask_to_unlock(std::optional<std::string> command) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const std::uint64_t id = tabs_[*active_tab_].document_id;
  const engine::Session* session = engine_.find(id);
  if (session == nullptr) return;
  unlock_prompt_.emplace(UnlockPrompt{session->display_name(), Secret(), std::nullopt, id, std::move(command)});
}

void AppState::finish_unlock(std::optional<Secret> answer) {
  if (!unlock_prompt_) return;  // the answer is dropped, and wiped with it
  UnlockPrompt prompt = std::move(*unlock_prompt_);
  unlock_prompt_.reset();
  prompt.typed.clear();
  if (!answer) return;
  auto unlocked = engine_.unlock_with_owner_password(prompt.document_id, answer->reveal());
  answer->clear();
  if (unlocked) {
    const bool still_shown = active_tab_ && *active_tab_ < tabs_.size() &&
                             tabs_[*active_tab_].document_id == prompt.document_id;
    if (prompt.command && still_shown) {
      execute_command(*prompt.command);
    } else {
      show_notice("Restrictions lifted");
    }
    return;
  }
  if (unlocked.error().kind() == engine::EngineError::Kind::WrongPassword) {
    prompt.message = "Incorrect password. Try again.";
    unlock_prompt_.emplace(std::move(prompt));
    return;
  }
  const std::pair<std::string_view, std::string> values[] = {{"name", prompt.name},
                                                             {"e", unlocked.error().text()}};
  show_notice_fmt("Couldn't unlock {name}: {e}", values);
}

}  // namespace pdfdrell::ui::app
