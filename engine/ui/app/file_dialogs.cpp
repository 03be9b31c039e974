#include "engine/ui/app/file_dialogs.h"

#include <filesystem>

#include "engine/base/utf8.h"
#include "engine/ui/app/app_state.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

toolkit::DialogSettings open_dialog_filters() {
  toolkit::DialogSettings settings;
  settings.filters = {
      {"PDF", {"pdf"}},
      {i18n::tr_owned("Images"), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "pcx"}},
      {i18n::tr_owned("Office documents"),
       {"doc", "docx", "docm", "dot", "dotx", "dotm", "odt", "ott", "rtf", "xls", "xlsx", "xlsm", "xlt", "xltx",
        "xltm", "ods", "ots", "ppt", "pptx", "pptm", "pot", "potx", "potm", "pps", "ppsx", "ppsm", "odp", "otp"}},
      {i18n::tr_owned("Text"), {"txt", "text"}},
      {i18n::tr_owned("All files"), {"*"}},
  };
  return settings;
}

toolkit::FileFilter choose_images_filter() {
  return {i18n::tr_owned("Images"), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}};
}

void AppState::show_open_dialog() {
  PickerRequest request;
  request.kind = toolkit::PickerKind::OpenFiles;
  request.settings = open_dialog_filters();
  request.follow_up = [](AppState& app, std::vector<std::string> files) {
    for (const std::string& file : files) (void)app.open_file_with_fragment(file, std::nullopt, {});
  };
  request_picker_for_tab(std::move(request));
  if (ui_context_ != nullptr) ui_context_->request_repaint();
}

void AppState::choose_file_to_attach() {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const std::uint64_t id = tabs_[*active_tab_].document_id;
  const engine::Session* session = engine_.find(id);
  if (session == nullptr) return;
  PickerRequest request;
  request.kind = toolkit::PickerKind::OpenFile;
  request.settings.title = i18n::tr_owned("Attach a file");
  // The answer is dropped when the document changed meanwhile.
  request.document = id;
  request.revision = session->revision();
  request.follow_up = [id](AppState& app, std::vector<std::string> files) {
    for (const std::string& file : files) app.attach_file_to(id, file);
  };
  request_picker_for_tab(std::move(request));
}

void AppState::choose_images() {
  PickerRequest request;
  request.kind = toolkit::PickerKind::OpenFiles;
  request.settings.title = i18n::tr_owned("Choose images");
  request.settings.filters = {choose_images_filter()};
  request.follow_up = [](AppState& app, std::vector<std::string> files) {
    std::vector<std::pair<std::string, ByteVector>> images;
    for (const std::string& file : files) {
      auto read = read_regular_file(file);
      if (!read) {
        const fs::path p(file);
        const std::pair<std::string_view, std::string> values[] = {
            {"name", p.has_filename() ? lossy_utf8(p.filename().native()) : std::string()}, {"e", read.error()}};
        app.show_notice_fmt("Couldn't read {name}: {e}", values);
        continue;
      }
      images.emplace_back(file, std::move(*read));
    }
    if (!images.empty()) app.create_pdf_from_images(std::move(images));
  };
  request_picker_for_tab(std::move(request));
}

}  // namespace pdfdrell::ui::app
