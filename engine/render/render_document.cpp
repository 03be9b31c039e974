#include "engine/render/render_document.h"

#include <chrono>

#include "engine/render/geometry.h"
#include "engine/render/page_text.h"
#include "engine/render/text/extraction.h"

namespace pdfdrell::render {

std::optional<ParsedRender> parse_for_rendering(std::shared_ptr<const ByteVector> bytes,
                                                const RenderOptions& options) {
  try {
    std::optional<std::string_view> password;
    if (options.password) password = *options.password;
    auto parsed = detail::parse_interpreter_document(std::move(bytes), password);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  } catch (...) {
    return std::nullopt;
  }
}

RenderDocument RenderDocument::open(std::shared_ptr<const ByteVector> bytes,
                                    RenderOptions options) {
  auto parsed = parse_for_rendering(bytes, options);
  InterpreterSettings settings = build_interpreter_settings(options);
  return RenderDocument(std::move(options), std::move(parsed), std::move(settings),
                        std::move(bytes));
}

RenderResult RenderDocument::render_page(const RenderRequest& request, std::stop_token stop) {
  const auto start = std::chrono::steady_clock::now();
  if (!parsed_) {
    return make_render_result(request, PageJobOutcome::failure(std::string(kNotParsed)), start, {});
  }
  auto collector = std::make_shared<WarningsCollector>();
  const RenderContext context = make_render_context(settings_, collector);
  PageJobOutcome outcome = render_page_job(*parsed_, context, options_, request, std::move(stop));
  std::vector<std::uint8_t> warnings = collector->take();
  if (outcome.crashed) {
    // Drop the old parse before making the new one: both may be large.
    parsed_.reset();
    parsed_ = parse_for_rendering(bytes_, options_);
  }
  return make_render_result(request, std::move(outcome), start, std::move(warnings));
}

Expected<PageText, std::string> RenderDocument::visit_page_text(std::size_t page,
                                                                const TextExtractionOptions& options) {
  if (!parsed_) return make_unexpected(std::string(kNotParsed));
  auto collector = std::make_shared<WarningsCollector>();
  const RenderContext context = make_render_context(settings_, collector);
  return render::visit_page_text(parsed_->pages, page, options, page_text_interpreter(*parsed_, context));
}

}  // namespace pdfdrell::render
