// Attaching files from the computer to a document: each file is one
// undoable change.
#include <filesystem>

#include "engine/base/utf8.h"
#include "engine/engine/edit_op.h"
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

std::optional<std::string> attachment_media_type(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return std::nullopt;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"pdf", "application/pdf"},     {"txt", "text/plain"},        {"csv", "text/csv"},
      {"htm", "text/html"},           {"html", "text/html"},        {"xml", "application/xml"},
      {"json", "application/json"},   {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},         {"gif", "image/gif"},         {"tif", "image/tiff"},
      {"tiff", "image/tiff"},         {"bmp", "image/bmp"},         {"svg", "image/svg+xml"},
      {"zip", "application/zip"},     {"rtf", "application/rtf"},   {"doc", "application/msword"},
      {"xls", "application/vnd.ms-excel"},
      {"ppt", "application/vnd.ms-powerpoint"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"odt", "application/vnd.oasis.opendocument.text"},
      {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
      {"odp", "application/vnd.oasis.opendocument.presentation"},
      {"mp3", "audio/mpeg"},          {"wav", "audio/wav"},         {"mp4", "video/mp4"},
  };
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return std::string(type);
  }
  return std::nullopt;
}

bool AppState::apply_edit(std::uint64_t document_id, const engine::EditOp& op) {
  auto applied = engine_.apply_batch(document_id, op);
  if (applied) {
    if (ui_context_ != nullptr) ui_context_->request_repaint();
    return true;
  }
  const std::pair<std::string_view, std::string> values[] = {{"label", op.label().text},
                                                             {"e", applied.error().text()}};
  show_notice_fmt("{label} failed: {e}", values);
  return false;
}

void AppState::attach_file(const std::string& path) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  attach_file_to(tabs_[*active_tab_].document_id, path);
}

void AppState::attach_file_to(std::uint64_t document_id, const std::string& path) {
  const fs::path p(path);
  // Names that are not valid text keep their readable part.
  const std::string name = p.has_filename() ? lossy_utf8(p.filename().native()) : std::string();
  auto read = read_regular_file(path);
  if (!read) {
    const std::pair<std::string_view, std::string> values[] = {{"name", name}, {"e", read.error()}};
    show_notice_fmt("Couldn't read {name}: {e}", values);
    return;
  }
  engine::ops::AttachFile op{name, std::make_shared<const ByteVector>(std::move(*read)), std::nullopt,
                             attachment_media_type(name)};
  if (apply_edit(document_id, engine::EditOp(std::move(op)))) ++attachments_added_;
}

}  // namespace pdfdrell::ui::app
