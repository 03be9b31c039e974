// Opening a document's attachments: a PDF opens in a tab of its own (once;
// asking again brings that tab forward), anything else is only offered for
// saving and is never handed to another program.
#include <algorithm>

#include "engine/engine/features.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/dropped_files.h"
#include "engine/ui/app/staged_write.h"

namespace pdfdrell::ui::app {
namespace {

std::span<const render::AttachmentRecord> attachment_list(const engine::Session& session) {
  return session.attachments();
}

}  // namespace

std::string attachment_file_name(std::string_view name) {
  // Only the last component of a name that carries folders.
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) ? '_' : c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  if (out.empty() || out == "." || out == "..") return "attachment";
  return out;
}

std::optional<std::size_t> find_attachment_by_name(const engine::Engine& engine, std::uint64_t document_id,
                                                   std::string_view name) {
  const engine::Session* session = engine.find(document_id);
  if (session == nullptr) return std::nullopt;
  const auto list = attachment_list(*session);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return i;
  }
  return std::nullopt;
}

Expected<ByteVector, std::string> AppState::read_attachment(const engine::Session& session,
                                                          std::size_t index) const {
  return session.read_attachment_bytes(index);
}

void AppState::open_attachment(std::uint64_t document_id, std::size_t index, bool open_pdfs) {
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr) return;
  const auto list = attachment_list(*session);
  if (index >= list.size()) return;
  const std::string name = list[index].name;
  auto bytes = read_attachment(*session, index);
  if (!bytes) {
    const std::pair<std::string_view, std::string> values[] = {{"name", name}, {"e", bytes.error()}};
    show_notice_fmt("Couldn't read {name}: {e}", values);
    return;
  }
  const std::string shown = attachment_file_name(name);
  if (!open_pdfs || !looks_like_pdf(*bytes)) {
    PickerRequest request;
    request.kind = toolkit::PickerKind::SaveFile;
    request.settings.file_name = shown;
    auto shared = std::make_shared<const ByteVector>(std::move(*bytes));
    request.follow_up = [shared, shown](AppState& app, std::vector<std::string> files) {
      if (files.empty()) return;
      auto written = stage_output_file_ui(files.front(), *shared);
      if (!written) {
        const std::pair<std::string_view, std::string> values[] = {{"e", written.error().text}};
        app.show_notice_fmt("Couldn't save: {e}", values);
        return;
      }
      const std::pair<std::string_view, std::string> values[] = {{"name", shown}};
      app.show_notice_fmt("Saved {name}", values);
    };
    request_picker_for_tab(std::move(request));
    return;
  }
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const auto& origin = tabs_[i].attachment_origin;
    if (origin && origin->document_id == document_id && origin->name == name &&
        engine_.find(tabs_[i].document_id) != nullptr) {
      set_active_tab(i);
      return;
    }
  }
  const std::size_t before = tabs_.size();
  auto opened = open_bytes_now(shown, std::make_shared<const ByteVector>(std::move(*bytes)), std::nullopt, true);
  if (!opened) {
    const std::pair<std::string_view, std::string> values[] = {{"name", shown}, {"e", opened.error()}};
    show_notice_fmt("Couldn't open {name}: {e}", values);
    return;
  }
  if (tabs_.size() > before) tabs_.back().attachment_origin = panes::AttachmentOrigin{document_id, name};
}

void AppState::open_attachment_as_pdf(std::uint64_t document_id, std::size_t index) {
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr) return;
  const auto list = attachment_list(*session);
  if (index >= list.size()) return;
  auto bytes = read_attachment(*session, index);
  if (!bytes) return;
  if (engine::detect_input_kind(list[index].name, *bytes) != engine::InputKind::Pdf) return;
  const std::string shown = attachment_file_name(list[index].name);
  auto opened = open_bytes_now(shown, std::make_shared<const ByteVector>(std::move(*bytes)), std::nullopt, true);
  if (!opened) {
    const std::pair<std::string_view, std::string> values[] = {{"name", shown}, {"e", opened.error()}};
    show_notice_fmt("Couldn't open {name}: {e}", values);
  }
}

}  // namespace pdfdrell::ui::app
