// Reading one page's text with MuPDF: our own content processor over MuPDF's
// lexer, resources and font loading feeds the text device. MuPDF's run
// processor would flush text after the marked content around it and recurse
// into forms with itself, losing ActualText and MCIDs; this one keeps them.
// Nothing here shows a MuPDF type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/detail/mupdf/interpreter.h"
#include "engine/render/text/annotation_pass.h"
#include "engine/render/text/device.h"

namespace pdfdrell::render::detail {

struct TextRunRequest {
  std::size_t page = 0;
  // PDF page space to the displayed page (the text frame's initial transform).
  TextMatrix to_page;
  std::uint16_t rotation = 0;  // the page's quarter turns times 90
  AnnotationSettings annotations;
  std::uint64_t allocation_limit = 1073741824;
  mu::WarningSink sink = nullptr;  // the job's warnings, besides the device
  void* sink_user = nullptr;
  // As in DrawRequest: the fonts asked for what the document does not embed
  // (null: the process's default), and the layer switches of the parse.
  const FontResolver* font_resolver = nullptr;
  std::optional<std::vector<cos::ObjectId>> hidden_layers;
};

struct TextRunOutcome {
  enum class Kind : std::uint8_t {
    Read,       // the device has the page (marked incomplete when it was cut short)
    Cancelled,  // the stop token fired
    Failed,     // out of memory, or the interpreter could not be started
  };
  Kind kind = Kind::Read;
  std::string message;
};

// Runs the page's content and then its annotation appearances into `device`
// under the document's lock, and closes a replacement span left open after
// each. Damaged or cut content marks the device incomplete and keeps the
// glyphs read before it. An exception thrown by the device is rethrown here,
// once MuPDF has been left.
TextRunOutcome interpret_page_text(InterpreterDocument& document, const TextRunRequest& request,
                                   TextDevice& device, std::stop_token stop);

}  // namespace pdfdrell::render::detail
