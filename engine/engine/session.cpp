#include "engine/engine/session.h"

#include <utility>

#include "engine/cos/document/open.h"
#include "engine/cos/writer/save.h"
#include "engine/engine/document_sources.h"
#include "engine/render/inspect/overview.h"

namespace pdfdrell::engine {

namespace {

OpenError from_cos(const cos::CosError& e) {
  switch (e.kind()) {
    case cos::CosError::Kind::PasswordRequired: return OpenError::password_required();
    case cos::CosError::Kind::WrongPassword: return OpenError::wrong_password();
    default: return OpenError::unreadable(e.message());
  }
}

OpenError from_overview(const render::OverviewError& e) {
  switch (e.kind()) {
    case render::OverviewError::Kind::Unreadable: return OpenError::unreadable(e.text());
    case render::OverviewError::Kind::PasswordRequired: return OpenError::password_required();
    case render::OverviewError::Kind::WrongPassword: return OpenError::wrong_password();
    case render::OverviewError::Kind::Encryption: return OpenError::other(e.text());
  }
  return OpenError::other(e.message());
}

std::optional<std::string_view> password_view(const std::optional<Password>& p) {
  if (!p) return std::nullopt;
  return p->view();
}

Expected<std::vector<render::PageInfo>, render::OverviewError> measure_pages(
    const std::shared_ptr<const ByteVector>& bytes, std::optional<std::string_view> password) {
  auto parsed = render::guarded_parse(bytes, password);
  if (!parsed) return make_unexpected(parsed.error());
  auto list = render::guarded_page_list(*parsed);
  if (!list) return make_unexpected(list.error());
  return std::move(list->pages);
}

}  // namespace

Session::Session() : script_state_(std::make_shared<SharedScriptState>()) {}
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

Expected<Session, OpenError> Session::open(const SessionOpenContext& context,
                                           std::string display_name,
                                           std::optional<std::string> path,
                                           std::shared_ptr<const ByteVector> bytes,
                                           std::optional<std::string_view> password) {
  if (!bytes) bytes = std::make_shared<const ByteVector>();
  Session s;
  s.display_name_ = std::move(display_name);
  s.path_ = std::move(path);
  s.bytes_ = bytes;
  s.display_bytes_ = bytes;
  s.password_ = password_from(password);
  s.trust_list_ = context.trust_list;
  s.validation_settings_ = context.validation_settings;
  s.render_workers_ = context.render_workers;
  s.inline_rendering_ = context.inline_rendering;
  s.page_services_ = context.page_services;

  // The object model reads the document with repair; the renderer's parse
  // gives the page geometry the canvas lays out.
  auto document = cos::open_document(
      bytes, password ? cos::Credential::password(*password) : cos::Credential::none(),
      cos::kFullDecodeLimit);
  if (!document) {
    // A password problem is the answer; a file only the page interpreter
    // can read is still opened, to be viewed but not changed.
    const auto kind = document.error().kind();
    if (kind == cos::CosError::Kind::PasswordRequired || kind == cos::CosError::Kind::WrongPassword)
      return make_unexpected(from_cos(document.error()));
    s.load_error_ = document.error().message();
  } else {
    s.document_.emplace(std::move(*document));
  }

  // The page geometry and the structure report come from the renderer's
  // reading, which also tells a file the renderer can't draw.
  auto overview = render::read_document_overview(bytes, password);
  if (!overview) {
    if (s.load_error_) return make_unexpected(OpenError::unreadable(*s.load_error_));
    return make_unexpected(from_overview(overview.error()));
  }
  s.pages_ = overview->pages;
  // Without the object model the file's permissions can't be read; an
  // encrypted file is then taken to forbid copying and printing.
  if (!s.document_) s.no_copy_ = overview->encrypted;
  for (const render::LayerRecord& layer : overview->layers)
    s.layers_.push_back(LayerEntry{layer.name, layer.id, layer.visible, layer.initial});
  s.radio_groups_ = overview->radio_groups;
  s.report_ = std::make_shared<const render::DocumentReport>(std::move(*overview));

  if (s.password_) s.render_options_.password = s.password_->share();
  s.restart_render_pool();

  if (context.steps) {
    for (const OpenSteps::Step* step :
         {&context.steps->mark_signatures, &context.steps->read_tab_order,
          &context.steps->lay_out_xfa, &context.steps->run_open_scripts}) {
      if (!*step) continue;
      if (auto done = (*step)(s, context); !done) return make_unexpected(done.error());
    }
  }
  return s;
}

void Session::refresh_report() {
  if (report_stale_) {
    auto overview = render::read_document_overview(display_bytes_, password_view(password_));
    if (overview) report_ = std::make_shared<const render::DocumentReport>(std::move(*overview));
  }
  report_stale_ = false;
}

std::vector<std::string> Session::warnings() const {
  if (!document_ || !document_->warnings) return {};
  return *document_->warnings;
}

void Session::detach_script_state() {
  if (!script_state_) return;
  if (auto copy = script_state_->detached_copy()) script_state_ = std::move(copy);
}

render::RenderSource Session::render_source() const {
  return render::RenderSource{display_bytes_, render_options_};
}

void Session::restart_render_pool() {
  pool_.reset();
  pool_.emplace(display_bytes_, render_workers_, render_options_, inline_rendering_);
}

render::RenderPool Session::preview_pool(const render::RenderSource& source) {
  return render::RenderPool::for_preview(source);
}

Expected<std::shared_ptr<const ByteVector>, EngineError> Session::write_and_reopen(
    const cos::Document& document, std::optional<std::string_view> password) {
  return engine::write_and_reopen(document, password);
}

Expected<Session::Derived, EngineError> Session::derive(const cos::Document& document) const {
  auto written = cos::save_document(document, cos::SaveOptions{});
  if (!written) return make_unexpected(EngineError::write_failed(written.error().message()));
  auto display = std::make_shared<const ByteVector>(std::move(*written));
  auto pages = measure_pages(display, password_view(password_));
  if (!pages) return make_unexpected(EngineError::reopen_failed(pages.error().message()));
  return Derived{std::move(display), std::move(*pages)};
}

void Session::adopt(Derived derived) {
  display_bytes_ = std::move(derived.display_bytes);
  pages_ = std::move(derived.pages);
  report_stale_ = true;
  restart_render_pool();
}

Expected<void, std::string> Session::reload_derived_state() {
  if (!document_) return make_unexpected(std::string("the document can't be read"));
  auto derived = derive(*document_);
  if (!derived) return make_unexpected(derived.error().text());
  adopt(std::move(*derived));
  return {};
}

}  // namespace pdfdrell::engine
