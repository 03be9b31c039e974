#include "engine/engine/features.h"

#include <algorithm>
#include <cmath>

#include "engine/cos/document/open.h"
#include "engine/engine/document_sources.h"
#include "engine/engine/engine.h"
#include "engine/engine/step_guard.h"

namespace pdfdrell::engine {

namespace {

EngineError not_available(std::string_view what) {
  return EngineError::message(std::string(what) + " is not available in this program yet");
}

std::string lower_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return ext;
}

bool starts_with(ByteSpan bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

InputKind detect_input_kind(std::string_view name, ByteSpan bytes) {
  // "%PDF-" may follow some junk; readers look in the first kilobyte.
  const std::string_view head = as_chars(bytes.first(std::min<std::size_t>(bytes.size(), 1024)));
  if (head.find("%PDF-") != std::string_view::npos) return InputKind::Pdf;
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n") || starts_with(bytes, "\xff\xd8\xff") ||
      starts_with(bytes, std::string_view("II*\0", 4)) ||
      starts_with(bytes, std::string_view("MM\0*", 4)) || starts_with(bytes, "GIF8") ||
      starts_with(bytes, "BM"))
    return InputKind::Image;
  const std::string ext = lower_extension(name);
  for (std::string_view office : {"doc", "docx", "xls", "xlsx", "ppt", "pptx"}) {
    if (ext == office) return InputKind::Office;
  }
  if (ext == "txt" || ext == "text") return InputKind::Text;
  return InputKind::Unsupported;
}

Expected<ReplaceReport, EngineError> Engine::replace_text(std::uint64_t id, std::span<const PageIndex> pages,
                                                          const ReplaceRequest& request,
                                                          const ReplaceTarget& target,
                                                          std::span<const std::uint64_t> expected_counts) {
  const Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  if (!s->document()) return make_unexpected(EngineError::message("the document can't be read"));
  if (!feature_services_) return make_unexpected(not_available("find and replace"));
  return feature_services_->replace_text(*s, pages, request, target, expected_counts);
}

std::vector<UnlinkedWebAddress> Engine::find_unlinked_web_addresses(std::uint64_t id) {
  const Session* s = find(id);
  if (!s || !feature_services_) return {};
  auto guarded = run_guarded([&] { return feature_services_->find_unlinked_web_addresses(*s); });
  if (!guarded.ok()) return {};
  return std::move(guarded.value());
}

Expected<std::string, EngineError> Engine::export_comments_xfdf(std::uint64_t id,
                                                                std::span<const CommentRef> comments) {
  const Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  if (!s->document()) return make_unexpected(EngineError::message("the document can't be read"));
  if (!feature_services_) return make_unexpected(not_available("exporting comments"));
  auto guarded = run_guarded([&] { return feature_services_->export_comments_xfdf(*s, comments); });
  if (!guarded.ok()) return make_unexpected(EngineError::message(guarded.message()));
  return std::move(guarded.value());
}

Expected<void, EngineError> Engine::enhance_camera_pages(std::uint64_t id, PageIndex page,
                                                         const std::array<OpPoint, 4>& corners,
                                                         CameraMode mode, std::uint8_t level) {
  auto target = changeable(id);
  if (!target) return make_unexpected(target.error());
  const Session& s = *target;
  if (page >= s.page_count()) return make_unexpected(EngineError::message("the page no longer exists"));
  for (const OpPoint& p : corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return make_unexpected(EngineError::message("the page corners must be finite"));
  }
  if (!feature_services_) return make_unexpected(not_available("enhancing photographed pages"));
  // The operation is carried out of the guard beside its error, which keeps
  // the guard's result a plain value.
  std::optional<EditOp> op;
  auto guarded = run_guarded([&]() -> std::optional<EngineError> {
    auto made = feature_services_->enhance_camera_page(s, page, corners, mode,
                                                       std::min<std::uint8_t>(level, 100));
    if (!made) return made.error();
    op.emplace(std::move(*made));
    return std::nullopt;
  });
  if (!guarded.ok()) return make_unexpected(EngineError::message(guarded.message()));
  if (guarded.value()) return make_unexpected(std::move(*guarded.value()));
  return try_apply_batch(id, *op);
}

Expected<CreatedDocument, EngineError> Engine::create_from_file(std::string_view name, SharedBytes bytes,
                                                                bool refuse_office) {
  if (!bytes) bytes = std::make_shared<const ByteVector>();
  const std::string n(name);
  auto guarded = run_guarded([&]() -> Expected<CreatedDocument, EngineError> {
    const InputKind kind = detect_input_kind(name, *bytes);
    switch (kind) {
      case InputKind::Pdf: {
        auto opened = cos::open_document(bytes, cos::Credential::none(), cos::kFullDecodeLimit);
        if (!opened) return make_unexpected(EngineError::message(n + ": " + open_error_from_cos(opened.error()).text()));
        return CreatedDocument{0, bytes};
      }
      case InputKind::Unsupported:
        return make_unexpected(EngineError::message(
            n + ": this file type can't be converted; use a PDF, an image, a .txt file or a Word, "
                "Excel or PowerPoint file"));
      case InputKind::Office:
        if (refuse_office) {
          return make_unexpected(EngineError::message(
              n + ": Word, Excel and PowerPoint files can't be added here yet; open it with File "
                  "\u25b8 Open, which converts it to a PDF"));
        }
        break;
      case InputKind::Image:
      case InputKind::Text: break;
    }
    if (!feature_services_) return make_unexpected(not_available("converting " + n + " to a PDF"));
    return feature_services_->convert_file(name, kind, bytes);
  });
  if (!guarded.ok()) return make_unexpected(EngineError::message(n + ": the file could not be read"));
  return std::move(guarded.value());
}

}  // namespace pdfdrell::engine
