// The page interpreter as the render component sees it: a document parsed by
// MuPDF, its page list, and drawing one page into a caller's pixel buffer.
// Nothing here shows a MuPDF type; the parse is an opaque shared object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/object_id.h"
#include "engine/render/detail/mupdf/context.h"
#include "engine/render/system_font/cjk_fallback.h"

namespace pdfdrell::render::detail {

// One page as the parser reports it, after inheritance.
struct InterpreterPage {
  std::array<double, 4> media{};  // x0, y0, x1, y1 in PDF units, ordered
  std::array<double, 4> crop{};
  std::uint8_t quarter_turns = 0;  // clockwise; /Rotate other than 90, 180, 270 is 0
  float user_unit = 1.0f;
};

// Why the parser gave no document. The names of the first four are the
// parser's own (interpreter_failure_name).
enum class InterpreterFailure : std::uint8_t {
  MissingIdEntry,
  PasswordProtected,
  InvalidEncryption,
  UnsupportedAlgorithm,
  NoDocument,
};
std::string_view interpreter_failure_name(InterpreterFailure failure) noexcept;

// A document parsed by the interpreter. Not thread-safe inside: every use
// goes through the functions below, which take its lock. Shared by all the
// workers of a pool; dropped on whichever thread lets go last.
class InterpreterDocument;

struct InterpreterParse {
  std::shared_ptr<InterpreterDocument> document;
  std::vector<InterpreterPage> pages;
  // The catalog's /Version as major * 10 + minor; 0 without one (the header
  // then tells).
  int version = 0;
  bool found_by_rebuilding = false;
  // The file names an encryption dictionary (also when only the interpreter's
  // repair could find it).
  bool encrypted = false;
};

// Parses `bytes` (kept, never copied) with the password; an absent password
// is tried as the empty one. MuPDF's own errors are failures; an internal
// fault of ours (an exception) is left to the caller's guard.
Expected<InterpreterParse, InterpreterFailure> parse_interpreter_document(
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password);

// The PDF space to pixel mapping of one drawing: pixel = (a x + c y + e, b x + d y + f).
struct PixelMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

struct ReadingColours {
  std::array<std::uint8_t, 3> text{};
  std::array<std::uint8_t, 3> background{};
  bool only_black = false;
  bool line_art = true;
};

struct DrawRequest {
  std::size_t page = 0;
  PixelMatrix matrix;        // PDF page space to whole-page pixels
  bool draw_content = true;  // false: the page box is degenerate, background only
  // The pixel rectangle drawn: origin in whole-page pixels and size.
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  // width * height RGBA pixels, premultiplied, with the background already in them.
  std::uint8_t* pixels = nullptr;
  std::optional<ReadingColours> reading;  // absent: the document's own colours
  // Keep the recording for further tiles of the same page and matrix.
  bool reuse_recording = false;
  std::uint64_t allocation_limit = 1073741824;
  mu::WarningSink sink = nullptr;
  void* sink_user = nullptr;
  // Asked for CJK fonts the document does not embed; null: the process's
  // default fallback.
  const FontResolver* font_resolver = nullptr;
  // Layer switches (see RenderOptions::hidden_layers); they belong to the
  // parse, so every job on one parse should ask the same.
  std::optional<std::vector<cos::ObjectId>> hidden_layers;
  // Annotations other than widgets are left out.
  bool hide_comments = false;
  // Optional content is judged for printing (its Print usage), not viewing.
  bool print = false;
};

struct DrawOutcome {
  enum class Kind : std::uint8_t {
    Drawn,
    Cancelled,  // the stop token fired: the result is not wanted
    Failed,     // MuPDF threw out of the page: the parse may be damaged
  };
  Kind kind = Kind::Drawn;
  std::string message;  // Failed: MuPDF's message, or "out of memory"
};

// Records the page under the document's lock (polled in 50 ms steps against
// `stop`), then draws the recording without it.
DrawOutcome draw_interpreter_page(InterpreterDocument& document, const DrawRequest& request,
                                  std::stop_token stop) noexcept;

// Sets the layer switches of a parse for the jobs that follow, text jobs
// included (image jobs set them themselves from their request). Waits for
// the document's lock like a job; false when `stop` fired first or MuPDF
// failed.
bool apply_interpreter_layers(InterpreterDocument& document,
                              const std::optional<std::vector<cos::ObjectId>>& hidden,
                              std::stop_token stop) noexcept;

// Installs the MuPDF reader of inline images into the content component;
// done by the first use of MuPDF anyway. Idempotent.
void install_interpreter_content_reader() noexcept;

}  // namespace pdfdrell::render::detail
