#include "engine/render/page_job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/render/geometry.h"
#include "engine/render/page_text.h"

namespace pdfdrell::render {
namespace {

constexpr float kTinySide = 0.000244140625f;  // 2^-12

void collect(void* user, detail::mu::InterpreterWarning kind) noexcept {
  try {
    record_interpreter_warning(*static_cast<WarningsCollector*>(user),
                               static_cast<std::uint8_t>(kind));
  } catch (...) {
  }
}

std::string page_number(const RenderRequest& request) { return std::to_string(request.page + 1); }

struct Background {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

Background background(const RenderOptions& options, const RenderRequest& request) {
  if (options.transparent_background) return {0, 0, 0, 0};
  if (options.reading_colors && !request.is_print()) {
    const Rgb& c = options.reading_colors->background;
    return {c[0], c[1], c[2], 255};
  }
  return {};
}

struct Raster {
  float scale = 1;
  std::uint32_t width = 1, height = 1;
  std::int64_t x = 0, y = 0;
};

std::uint32_t pixels_for(float side, float scale) {
  const float v = std::ceil(side * scale - 0.01f);
  if (!std::isfinite(v) || v < 1) return 1;
  return static_cast<std::uint32_t>(std::min(v, kMaxSide));
}

PageJobOutcome image_job(const ParsedRender& parsed, const RenderContext& context,
                         const RenderOptions& options, const RenderRequest& request,
                         std::stop_token stop) {
  const std::string n = page_number(request);
  if (request.page >= parsed.pages.size()) return PageJobOutcome::failure("page " + n + " does not exist");
  const detail::InterpreterPage& page = parsed.pages[request.page];
  const auto [w, h] = displayed_page_size(page);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0.5f || h < 0.5f) {
    return PageJobOutcome::failure("page " + n + " has an empty or invalid page box (" +
                                   format_float(w) + "\u00d7" + format_float(h) + " pt)");
  }

  Raster raster;
  if (request.tile) {
    raster.scale = std::clamp(request.scale, 0.01f, 400.0f);
    if (std::isnan(request.scale)) raster.scale = 0.01f;
    auto side = [](std::uint32_t v) { return v == 0 ? 1u : std::min(v, kMaxTileSide); };
    raster.width = side(request.tile->width);
    raster.height = side(request.tile->height);
    raster.x = request.tile->x;
    raster.y = request.tile->y;
  } else {
    const float w1 = std::max(w, 1.0f), h1 = std::max(h, 1.0f);
    const float by_side = kMaxSide / std::max(w1, h1);
    const float by_pixels = std::sqrt(kMaxPixels / (w1 * h1));
    float limit = std::min(by_side, by_pixels);
    if (limit < std::numeric_limits<float>::min()) limit = std::numeric_limits<float>::min();
    float e = std::fmin(std::fmin(request.scale, by_side), by_pixels);
    if (!(std::isfinite(e) && e > 0)) e = limit;
    if (options.enforce_scale_limit &&
        (!(std::isfinite(request.scale) && request.scale > 0) || request.scale > e)) {
      return PageJobOutcome::failure("requested page " + n + " raster scale " +
                                     format_float(request.scale) +
                                     " exceeds renderer limits (maximum scale " + format_float(e) +
                                     ")");
    }
    raster.scale = e;
    raster.width = pixels_for(w, e);
    raster.height = pixels_for(h, e);
  }
  const std::uint64_t count = std::uint64_t{raster.width} * raster.height;
  if (count > static_cast<std::uint64_t>(kMaxPixels)) {
    return PageJobOutcome::failure("page " + n + " raster size " + std::to_string(raster.width) +
                                   "x" + std::to_string(raster.height) +
                                   " exceeds renderer pixel limit");
  }

  PageJobOutcome out;
  out.pixels.assign(count, 0);
  const Background bg = background(options, request);
  std::uint32_t fill;
  const std::uint8_t bytes[4] = {bg.r, bg.g, bg.b, bg.a};
  std::memcpy(&fill, bytes, 4);
  std::fill(out.pixels.begin(), out.pixels.end(), fill);
  out.width = raster.width;
  out.height = raster.height;

  const PageFrame frame = page_frame(page, raster.scale);
  detail::DrawRequest draw;
  draw.page = request.page;
  draw.matrix = frame.matrix;
  // Tiles far outside the page show only the background.
  constexpr std::int64_t kMaxOrigin = std::numeric_limits<std::int32_t>::max() - kMaxTileSide;
  draw.draw_content = frame.has_area && raster.x <= kMaxOrigin && raster.y <= kMaxOrigin;
  draw.x = static_cast<std::int32_t>(std::min(raster.x, kMaxOrigin));
  draw.y = static_cast<std::int32_t>(std::min(raster.y, kMaxOrigin));
  draw.width = raster.width;
  draw.height = raster.height;
  draw.pixels = reinterpret_cast<std::uint8_t*>(out.pixels.data());
  draw.allocation_limit = context.settings.decode_limit;
  draw.reuse_recording = request.tile.has_value();
  if (context.settings.reading_colors && !request.is_print()) {
    const ReadingParams& r = *context.settings.reading_colors;
    draw.reading = detail::ReadingColours{r.text, r.background, r.only_black, r.line_art};
  }
  // Print requests: fonts of this machine are not asked, and optional
  // content is judged for printing with the print layer switches if given.
  draw.print = request.is_print();
  draw.font_resolver = (draw.print ? context.settings.print_font_resolver : context.settings.font_resolver).get();
  draw.hidden_layers = draw.print && context.settings.print_hidden_layers ? context.settings.print_hidden_layers
                                                                          : context.settings.hidden_layers;
  draw.hide_comments = context.settings.hide_comments;
  if (context.collector) {
    draw.sink = collect;
    draw.sink_user = context.collector.get();
  }
  const detail::DrawOutcome drawn = detail::draw_interpreter_page(*parsed.document, draw, stop);
  switch (drawn.kind) {
    case detail::DrawOutcome::Kind::Drawn: return out;
    case detail::DrawOutcome::Kind::Cancelled:
      return PageJobOutcome::failure("rendering of page " + n + " was cancelled");
    case detail::DrawOutcome::Kind::Failed:
      return PageJobOutcome::failure("renderer crashed on page " + n + ": " + drawn.message, true);
  }
  return out;
}

}  // namespace

PageFrame page_frame(const detail::InterpreterPage& page, float scale) {
  const auto& m = page.media;
  const auto& c = page.crop;
  const double x0 = std::fmax(m[0], c[0]);
  const double y0 = std::fmax(m[1], c[1]);
  const double x1 = std::fmax(x0, std::fmin(m[2], c[2]));
  const double y1 = std::fmax(y0, std::fmin(m[3], c[3]));
  const double bw = x1 - x0, bh = y1 - y0;
  PageFrame frame;
  if (std::fabs(static_cast<float>(bw)) <= kTinySide ||
      std::fabs(static_cast<float>(bh)) <= kTinySide || !std::isfinite(bw) ||
      !std::isfinite(bh)) {
    frame.has_area = false;
    return frame;
  }
  const auto [w, h] = displayed_page_size(page);
  const double pw = static_cast<double>(w) * scale;
  const double ph = static_cast<double>(h) * scale;
  // PDF point -> fractions (u, v) of the upright box from its top-left ->
  // fractions of the turned view -> pixels.
  auto map = [&](double x, double y, double& px, double& py) {
    const double u = (x - x0) / bw, v = (y1 - y) / bh;
    double fx = u, fy = v;
    switch (page.quarter_turns) {
      case 1: fx = 1 - v; fy = u; break;
      case 2: fx = 1 - u; fy = 1 - v; break;
      case 3: fx = v; fy = 1 - u; break;
      default: break;
    }
    px = fx * pw;
    py = fy * ph;
  };
  double ox, oy, ax, ay, bx, by;
  map(0, 0, ox, oy);
  map(1, 0, ax, ay);
  map(0, 1, bx, by);
  frame.matrix = {ax - ox, ay - oy, bx - ox, by - oy, ox, oy};
  return frame;
}

std::string format_float(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

PageJobOutcome render_page_job(const ParsedRender& parsed, const RenderContext& context,
                               const RenderOptions& options, const RenderRequest& request,
                               std::stop_token stop) {
  const std::string n = page_number(request);
  if (request.kind == RenderKind::Text) {
    if (request.page >= parsed.pages.size()) return PageJobOutcome::failure("page " + n + " does not exist");
    return PageJobOutcome::failure(std::string(kTextNotAvailable));
  }
  try {
    return image_job(parsed, context, options, request, std::move(stop));
  } catch (...) {
    return PageJobOutcome::failure(
        "renderer crashed on page " + n + ": " + crash_message(std::current_exception()), true);
  }
}

RenderResult make_render_result(const RenderRequest& request, PageJobOutcome outcome,
                                std::chrono::steady_clock::time_point start,
                                std::vector<std::uint8_t> warnings) {
  const auto now = std::chrono::steady_clock::now();
  RenderResult r;
  r.request = request;
  if (now > start) {
    const auto elapsed = now - start;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
    r.elapsed_ms = static_cast<std::uint32_t>(static_cast<std::uint64_t>(secs.count()) * 1000 +
                                              static_cast<std::uint64_t>(nanos.count()) / 1000000);
  }
  if (outcome.error) {
    r.error = std::move(outcome.error);
  } else {
    r.pixels = std::move(outcome.pixels);
    r.width = outcome.width;
    r.height = outcome.height;
    r.text = std::move(outcome.text);
  }
  r.warnings = std::move(warnings);
  return r;
}

}  // namespace pdfdrell::render
