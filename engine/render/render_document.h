// A document parsed once for drawing its pages and reading their text on the
// caller's thread. One user at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/render/options.h"
#include "engine/render/page_job.h"
#include "engine/render/request.h"
#include "engine/render/text/device.h"

namespace pdfdrell::render {

// Parses the bytes for rendering with the options' password. A failed parse,
// or an internal failure while parsing, gives nothing.
std::optional<ParsedRender> parse_for_rendering(std::shared_ptr<const ByteVector> bytes,
                                                const RenderOptions& options);

class RenderDocument {
 public:
  // Never fails: an unreadable document answers every later call with "the
  // document could not be parsed".
  static RenderDocument open(std::shared_ptr<const ByteVector> bytes, RenderOptions options);

  RenderDocument(RenderDocument&&) noexcept = default;
  RenderDocument& operator=(RenderDocument&&) noexcept = default;

  bool parsed() const noexcept { return parsed_.has_value(); }
  const RenderOptions& options() const noexcept { return options_; }
  std::size_t page_count() const noexcept { return parsed_ ? parsed_->pages.size() : 0; }

  // The answer to one job. After a crashed page the document is parsed
  // afresh, so that later pages are not drawn from a parse the crash may
  // have damaged. `stop` cuts the page short (a caller's time limit).
  RenderResult render_page(const RenderRequest& request, std::stop_token stop = {});

  // The page's text in reading order on the caller's thread, leaving out
  // what the options exclude. Errors: "the document could not be parsed",
  // "the page could not be read" (no such page), the mixed-exclusion text,
  // and "text extraction failed: {m}" for an internal failure.
  Expected<PageText, std::string> visit_page_text(std::size_t page, const TextExtractionOptions& options = {});

 private:
  RenderDocument(RenderOptions options, std::optional<ParsedRender> parsed,
                 InterpreterSettings settings, std::shared_ptr<const ByteVector> bytes)
      : options_(std::move(options)),
        parsed_(std::move(parsed)),
        settings_(std::move(settings)),
        bytes_(std::move(bytes)) {}

  RenderOptions options_;
  std::optional<ParsedRender> parsed_;
  InterpreterSettings settings_;
  std::shared_ptr<const ByteVector> bytes_;
};

inline constexpr std::string_view kNotParsed = "the document could not be parsed";

// The same function as RenderDocument::render_page, for a document and a
// request: the synchronous way to render.
inline RenderResult render_page(RenderDocument& document, const RenderRequest& request) {
  return document.render_page(request);
}

}  // namespace pdfdrell::render
