#include "engine/render/text/extraction.h"

#include "engine/cos/text_string.h"
#include "engine/render/detail/mupdf/text_run.h"
#include "engine/render/geometry.h"

#include <stdexcept>

namespace pdfdrell::render {
namespace {

void collect(void* user, detail::mu::InterpreterWarning kind) noexcept {
  try {
    record_interpreter_warning(*static_cast<WarningsCollector*>(user), static_cast<std::uint8_t>(kind));
  } catch (...) {
  }
}

}  // namespace

PageTextInterpreter page_text_interpreter(const ParsedRender& parsed, const RenderContext& context,
                                          std::stop_token stop) {
  return [&parsed, &context, stop](std::size_t page, const TextPageFrame& frame, TextDevice& device) {
    detail::TextRunRequest run;
    run.page = page;
    run.to_page = frame.to_page;
    run.rotation = static_cast<std::uint16_t>(parsed.pages[page].quarter_turns * 90);
    run.allocation_limit = context.settings.decode_limit;
    run.font_resolver = context.settings.font_resolver.get();
    run.hidden_layers = context.settings.hidden_layers;
    // Hidden comments leave their appearances out of the text as well.
    run.annotations.forms_and_links_only = context.settings.hide_comments;
    if (context.collector) {
      run.sink = collect;
      run.sink_user = context.collector.get();
    }
    const detail::TextRunOutcome outcome = detail::interpret_page_text(*parsed.document, run, device, stop);
    switch (outcome.kind) {
      case detail::TextRunOutcome::Kind::Read: break;
      case detail::TextRunOutcome::Kind::Cancelled: device.mark_incomplete(); break;
      case detail::TextRunOutcome::Kind::Failed: throw std::runtime_error(outcome.message);
    }
  };
}


Expected<PageText, std::string> text_extraction_device(std::span<const detail::InterpreterPage> pages,
                                                       std::size_t page_index,
                                                       const TextExtractionOptions& options,
                                                       const PageTextInterpreter& interpret,
                                                       TextDebugWriter debug) {
  if (page_index >= pages.size()) return make_unexpected(std::string(kPageUnreadable));
  const detail::InterpreterPage& page = pages[page_index];
  const TextPageFrame frame = text_page_frame(page.media, page.crop, page.user_unit, page.quarter_turns);
  TextDevice device(frame, options, std::move(debug));
  if (interpret) interpret(page_index, frame, device);
  return device.finish();
}

PageJobOutcome text_page_job(std::span<const detail::InterpreterPage> pages, std::uint64_t page,
                             const PageTextInterpreter& interpret) {
  const std::string n = std::to_string(page + 1);
  try {
    auto text = text_extraction_device(pages, static_cast<std::size_t>(page), TextExtractionOptions{}, interpret);
    if (!text) return PageJobOutcome::failure("page " + n + " does not exist");
    PageJobOutcome outcome;
    outcome.text = std::make_shared<const PageText>(std::move(*text));
    return outcome;
  } catch (...) {
    return PageJobOutcome::failure(
        "text extraction crashed on page " + n + ": " + crash_message(std::current_exception()), true);
  }
}

Expected<PageText, std::string> visit_page_text(std::span<const detail::InterpreterPage> pages,
                                                std::size_t page_index, const TextExtractionOptions& options,
                                                const PageTextInterpreter& interpret) {
  try {
    return text_extraction_device(pages, page_index, options, interpret);
  } catch (...) {
    return make_unexpected("text extraction failed: " + crash_message(std::current_exception()));
  }
}

std::string decode_text_bytes(std::string_view bytes) { return cos::decode_text_string(bytes); }

}  // namespace pdfdrell::render
