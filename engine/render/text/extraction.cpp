#include "engine/render/text/extraction.h"

#include "engine/cos/text_string.h"
#include "engine/render/geometry.h"

namespace pdfdrell::render {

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
