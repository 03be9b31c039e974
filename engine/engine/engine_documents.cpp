// Engine operations on an open session's document: reloading it, its bytes
// for saving and snapshots, lifting its permission restrictions, its drawing
// settings and the engine's date settings.
#include <utility>

#include "engine/cos/serialize.h"
#include "engine/cos/writer/save.h"
#include "engine/cos/writer/write_document.h"
#include "engine/engine/dates.h"
#include "engine/engine/engine.h"
#include "engine/engine/undrawable.h"

namespace pdfdrell::engine {

Expected<void, OpenError> Engine::reload(std::uint64_t id, std::shared_ptr<const ByteVector> bytes) {
  Session* s = find(id);
  if (!s) return make_unexpected(OpenError::other("no such document"));
  SessionOpenContext context = open_context();
  context.render_workers = s->render_workers_;
  context.inline_rendering = s->inline_rendering_;
  const std::optional<std::string_view> password =
      s->password_ ? std::optional<std::string_view>(s->password_->view()) : std::nullopt;
  auto reopened = Session::open(context, s->display_name_, s->path_, std::move(bytes), password);
  if (!reopened) return make_unexpected(reopened.error());
  // The same session takes the new document; its id, console and script
  // state stay, and the history of the old bytes no longer applies.
  s->bytes_ = reopened->bytes_;
  s->display_bytes_ = reopened->display_bytes_;
  s->document_ = std::move(reopened->document_);
  s->pages_ = std::move(reopened->pages_);
  s->report_ = std::move(reopened->report_);
  s->report_stale_ = false;
  s->load_error_ = std::move(reopened->load_error_);
  s->no_copy_ = reopened->no_copy_;
  // Layers are the new file's, drawn as it configures them.
  s->layers_ = std::move(reopened->layers_);
  s->radio_groups_ = std::move(reopened->radio_groups_);
  s->render_options_.hidden_layers.reset();
  s->undo_.clear();
  s->redo_.clear();
  s->dirty_ = false;
  ++s->revision_;
  ++s->generation_;
  s->restart_render_pool();
  refresh_fields(*s);
  return {};
}

Expected<void, EngineError> Engine::unlock_with_owner_password(std::uint64_t id,
                                                              std::string_view password) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  if (!s->document_ || !s->document_->read_security || !s->has_restrictions())
    return make_unexpected(EngineError::message("this document has no restrictions to lift"));
  auto unlocked = s->document_->authenticate(password);
  if (!unlocked) {
    if (unlocked.error().kind() == cos::CosError::Kind::WrongPassword)
      return make_unexpected(EngineError::wrong_password());
    return make_unexpected(EngineError::from_cos(unlocked.error()));
  }
  if (s->has_restrictions()) return make_unexpected(EngineError::wrong_password());
  return {};
}

bool Engine::set_reading_params(std::uint64_t id, std::optional<render::ReadingParams> params) {
  Session* s = find(id);
  if (!s || s->render_options_.reading_colors == params) return false;
  s->render_options_.reading_colors = params;
  s->restart_render_pool();
  ++s->generation_;
  return true;
}

bool Engine::set_signature_labels(std::string valid, std::string unknown, std::string invalid) {
  std::array<std::string, 3> labels{std::move(valid), std::move(unknown), std::move(invalid)};
  if (labels == signature_labels_) return false;
  signature_labels_ = labels;
  for (auto& s : sessions_) s->signature_labels_ = labels;
  return true;
}



std::uint64_t Engine::now_unix_seconds() const { return engine::now_unix_seconds(*this); }
LocalDateTime Engine::now_pdf_date() const { return now_local(*this); }

Expected<void, std::string> Engine::set_date_format(std::string_view pattern) {
  auto checked = parse_date_format(pattern);
  if (!checked) return make_unexpected(checked.error());
  if (*checked == kDefaultDateFormat)
    date_format_.reset();
  else
    date_format_ = std::move(*checked);
  return {};
}

Expected<void, std::string> Engine::set_date_language(std::optional<std::string_view> code) {
  if (!code) {
    date_language_.reset();
    return {};
  }
  if (const DateLanguage* lang = find_date_language(*code)) {
    date_language_ = lang->code;
    return {};
  }
  std::string codes;
  for (const DateLanguage& l : date_languages()) {
    if (!codes.empty()) codes += ", ";
    codes += l.code;
  }
  return make_unexpected("unknown date language " + quoted_text(*code) + " (use one of " + codes + ")");
}



Expected<std::shared_ptr<const ByteVector>, EngineError> Engine::document_bytes(std::uint64_t id) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  if (!s->dirty_ || !s->document_ || s->read_only_reason_) return s->bytes_;
  cos::SaveOptions options;
  options.mod_date = cos::pdf_date_utc(static_cast<std::int64_t>(engine::now_unix_seconds(*this)));
  auto written = cos::save_document(*s->document_, options);
  if (!written) return make_unexpected(EngineError::write_failed(written.error().message()));
  return std::make_shared<const ByteVector>(std::move(*written));
}

Expected<void, OpenError> Engine::adopt_saved_file(std::uint64_t id,
                                                   std::shared_ptr<const ByteVector> bytes,
                                                   std::string path, bool clear_history) {
  Session* s = find(id);
  if (!s) return make_unexpected(OpenError::other("no such document"));
  const auto undo = std::move(s->undo_);
  const auto redo = std::move(s->redo_);
  auto reloaded = reload(id, std::move(bytes));
  if (!reloaded) {
    s->undo_ = std::move(undo);
    s->redo_ = std::move(redo);
    return reloaded;
  }
  if (!clear_history) {
    s->undo_ = std::move(undo);
    s->redo_ = std::move(redo);
  }
  s->display_name_ = path.substr(path.find_last_of("/\\") + 1);
  s->path_ = std::move(path);
  s->dirty_ = false;
  return {};
}

std::vector<Engine::UnsavedSnapshot> Engine::collect_unsaved_snapshots() {
  std::vector<UnsavedSnapshot> out;
  for (auto& s : sessions_) {
    if (!s->dirty_ || s->revision_ == s->snapshot_revision_) continue;
    auto bytes = document_bytes(s->id_);
    if (!bytes) continue;
    out.push_back({s->display_name_, s->path_, std::move(*bytes), s->id_, s->encrypted()});
    s->snapshot_revision_ = s->revision_;
  }
  return out;
}

}  // namespace pdfdrell::engine

namespace pdfdrell::engine {

Expected<std::shared_ptr<const ByteVector>, EngineError> Engine::rewritten_bytes(std::uint64_t id) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  if (s->signed_) return make_unexpected(EngineError::signed_rewrite());
  if (s->rewrite_refusal_) return make_unexpected(EngineError::message(*s->rewrite_refusal_));
  if (s->read_only_reason_) return make_unexpected(EngineError::read_only(*s->read_only_reason_));
  if (!s->document_) return make_unexpected(EngineError::message("the document can't be read"));
  cos::SaveOptions options;
  options.mod_date = cos::pdf_date_utc(static_cast<std::int64_t>(engine::now_unix_seconds(*this)));
  auto written = cos::write_document(*s->document_, options);
  if (!written) return make_unexpected(EngineError::write_failed(written.error().message()));
  return std::make_shared<const ByteVector>(std::move(*written));
}

Expected<std::uint64_t, EngineError> Engine::open_revision(std::uint64_t id, std::uint64_t n) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  std::vector<std::uint64_t> ends;
  if (s->document_) ends = s->document_->revision_end_offsets();
  if (n == 0 || n > ends.size()) {
    return make_unexpected(
        EngineError::message("the document has " + std::to_string(ends.size()) + " revision(s)"));
  }
  const std::uint64_t end = std::min<std::uint64_t>(ends[n - 1], s->bytes_->size());
  auto cut = std::make_shared<const ByteVector>(s->bytes_->begin(),
                                                s->bytes_->begin() + static_cast<std::ptrdiff_t>(end));
  std::string_view name = s->display_name_;
  if (const std::size_t at = name.rfind(".pdf"); at != std::string_view::npos) name = name.substr(0, at);
  const std::optional<std::string_view> password =
      s->password_ ? std::optional<std::string_view>(s->password_->view()) : std::nullopt;
  auto opened = open_bytes(std::string(name) + " (revision " + std::to_string(n) + ").pdf",
                           std::nullopt, std::move(cut), password);
  if (!opened) return make_unexpected(EngineError::message(opened.error().text()));
  return *opened;
}

}  // namespace pdfdrell::engine
