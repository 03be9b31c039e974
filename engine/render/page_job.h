// One page job: a page (or a tile of it) drawn into a pixmap, or the page's
// text, within the renderer's limits, with interpreter failures answered as
// ordinary failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/render/detail/mupdf/interpreter.h"
#include "engine/render/options.h"
#include "engine/render/request.h"

namespace pdfdrell::render {

// A document as parsed for rendering: the interpreter's document and its
// page list.
using ParsedRender = detail::InterpreterParse;

struct PageJobOutcome {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const PageText> text;
  std::optional<std::string> error;  // present on failure
  bool crashed = false;              // the interpreter failed inside the page

  static PageJobOutcome failure(std::string message, bool crashed = false) {
    PageJobOutcome o;
    o.error = std::move(message);
    o.crashed = crashed;
    return o;
  }
};

// Limits of the renderer.
inline constexpr float kMaxSide = 8192;
inline constexpr float kMaxPixels = 64000000;
inline constexpr std::uint32_t kMaxTileSide = 4096;

// Never throws; `stop` cuts a withdrawn job short.
PageJobOutcome render_page_job(const ParsedRender& parsed, const RenderContext& context,
                               const RenderOptions& options, const RenderRequest& request,
                               std::stop_token stop = {});

// The answer to a request; elapsed time from `start`.
RenderResult make_render_result(const RenderRequest& request, PageJobOutcome outcome,
                                std::chrono::steady_clock::time_point start,
                                std::vector<std::uint8_t> warnings);


// The answer to a request; elapsed time from `start`.
RenderResult make_render_result(const RenderRequest& request, PageJobOutcome outcome,
                                std::chrono::steady_clock::time_point start,
                                std::vector<std::uint8_t> warnings);

// The mapping from PDF space to whole-page pixels for `page` at `scale`, and
// whether the page box has an area to map at all.
struct PageFrame {
  detail::PixelMatrix matrix;
  bool has_area = true;
};
PageFrame page_frame(const detail::InterpreterPage& page, float scale);

// A float in plain decimal notation with the fewest digits that read back to
// the same value: 612, 0.25, NaN, inf.
std::string format_float(float value);

}  // namespace pdfdrell::render
