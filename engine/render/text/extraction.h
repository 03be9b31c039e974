// A page's text as one call: the page checked, the device made for the
// displayed page, the page interpreted into it by the interpreter's adapter,
// and the recorded glyphs put in reading order. Also the text job of the
// render pool and the text visit of a render document, which answer an
// internal failure in their own words.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/base/expected.h"
#include "engine/render/detail/mupdf/interpreter.h"
#include "engine/render/page_job.h"
#include "engine/render/text/device.h"

namespace pdfdrell::render {

// Runs one page's content, then its annotation appearances when the
// interpreter settings ask for them (plan_annotation_pass), into the device:
// the glyph, image, path, clip and marked-content callbacks in content
// order, close_replacement_span() after the content and after the
// annotations, mark_incomplete() when content was cut short or could not be
// read. The frame's `to_page` is the initial transform.
using PageTextInterpreter =
    std::function<void(std::size_t page_index, const TextPageFrame& frame, TextDevice& device)>;

inline constexpr std::string_view kPageUnreadable = "the page could not be read";

// The page's text; "the page could not be read" for an index past the pages,
// the mixed-exclusion error. An internal failure (exception) of the
// interpreter is left to the caller.
Expected<PageText, std::string> text_extraction_device(std::span<const detail::InterpreterPage> pages,
                                                       std::size_t page_index,
                                                       const TextExtractionOptions& options,
                                                       const PageTextInterpreter& interpret,
                                                       TextDebugWriter debug = default_text_debug_writer());

// The text job of a page job: default options; "page {n} does not exist"
// for a page past the end; an internal failure becomes "text extraction
// crashed on page {n}: {m}" with `crashed` set.
PageJobOutcome text_page_job(std::span<const detail::InterpreterPage> pages, std::uint64_t page,
                             const PageTextInterpreter& interpret);

// A caller's text visit: its options; an internal failure becomes "text
// extraction failed: {m}".
Expected<PageText, std::string> visit_page_text(std::span<const detail::InterpreterPage> pages,
                                                std::size_t page_index, const TextExtractionOptions& options,
                                                const PageTextInterpreter& interpret);

// The interpreter that reads a page's text from the parse into a text device,
// with the context's allocation limit and warnings; the parse, the context
// and the token outlive it. A MuPDF failure that leaves nothing to read (out
// of memory) is thrown as an internal failure of the extraction.
PageTextInterpreter page_text_interpreter(const ParsedRender& parsed, const RenderContext& context,
                                          std::stop_token stop = {});

// The text of a byte string read as a PDF text string (UTF-16BE or UTF-8 with
// a byte-order mark, plain UTF-8, else PDFDocEncoding), for the texts the
// document inspection reads.
std::string decode_text_bytes(std::string_view bytes);

}  // namespace pdfdrell::render
