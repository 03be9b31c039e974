#include "engine/engine/paragraph_colours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/session.h"
#include "engine/render/page_job.h"

namespace pdfdrell::engine {

namespace {

// A point of PDF space in the displayed page (points, y down), turned by the
// page's rotation as the renderer draws it.
std::pair<double, double> pdf_to_view(const render::PageInfo& info, double x, double y) {
  const double x0 = info.crop_box[0], y0 = info.crop_box[1];
  const double x1 = info.crop_box[2], y1 = info.crop_box[3];
  const double w = x1 - x0, h = y1 - y0;
  const double u = w != 0 ? (x - x0) / w : 0;
  const double v = h != 0 ? (y1 - y) / h : 0;
  double fx = u, fy = v;
  switch (info.rotation) {
    case 90: fx = 1 - v; fy = u; break;
    case 180: fx = 1 - u; fy = 1 - v; break;
    case 270: fx = v; fy = 1 - u; break;
    default: break;
  }
  return {fx * info.width, fy * info.height};
}

}  // namespace

std::optional<ColourSampleRegion> colour_sample_region(const render::PageInfo& info,
                                                       const OpRect& box) {
  const auto [ax, ay] = pdf_to_view(info, box.x0, box.y0);
  const auto [bx, by] = pdf_to_view(info, box.x1, box.y1);
  ColourSampleRegion r;
  r.left = std::min(ax, bx);
  r.right = std::max(ax, bx);
  r.top = std::min(ay, by);
  r.bottom = std::max(ay, by);
  if (!std::isfinite(r.left) || !std::isfinite(r.right) || !std::isfinite(r.top) ||
      !std::isfinite(r.bottom)) {
    return std::nullopt;
  }
  const double page_w = info.width, page_h = info.height;
  const double left = std::max(0.0, r.left - kColourRegionGrowth);
  const double top = std::max(0.0, r.top - kColourRegionGrowth);
  const double right = std::min(page_w, r.right + kColourRegionGrowth);
  const double bottom = std::min(page_h, r.bottom + kColourRegionGrowth);
  if (!(right > left && bottom > top)) return std::nullopt;

  double scale = kColourSampleScale;
  const double area = (right - left) * (bottom - top);
  if (area * scale * scale > static_cast<double>(kMaxColourSamplePixels))
    scale = std::sqrt(static_cast<double>(kMaxColourSamplePixels) / area);
  // Whole pixels can add a row and a column; a region that then holds too
  // many, or is wider than a tile may be, is drawn a little smaller.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const double px0 = std::floor(left * scale), py0 = std::floor(top * scale);
    const double page_px_w = std::ceil(page_w * scale), page_px_h = std::ceil(page_h * scale);
    const double px1 = std::min(std::ceil(right * scale), page_px_w);
    const double py1 = std::min(std::ceil(bottom * scale), page_px_h);
    const double tw = std::max(1.0, px1 - px0), th = std::max(1.0, py1 - py0);
    const double shrink = std::min({1.0, std::sqrt(static_cast<double>(kMaxColourSamplePixels) / (tw * th)),
                                    static_cast<double>(render::kMaxTileSide) / tw,
                                    static_cast<double>(render::kMaxTileSide) / th});
    if (shrink >= 1.0) {
      r.scale = static_cast<float>(scale);
      r.tile = {static_cast<std::uint32_t>(px0), static_cast<std::uint32_t>(py0),
                static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th)};
      return r;
    }
    scale *= shrink * 0.999;
  }
  return std::nullopt;
}

ParagraphColourSamples sort_colour_samples(const ColourSampleRegion& region,
                                           const std::vector<std::uint32_t>& pixels,
                                           std::uint32_t width, std::uint32_t height) {
  ParagraphColourSamples out;
  if (pixels.size() < std::uint64_t{width} * height || !(region.scale > 0)) return out;
  const double margin = std::clamp((region.bottom - region.top) / 10.0, 0.5, 2.0);
  for (std::uint32_t row = 0; row < height; ++row) {
    const double y = (region.tile.y + row + 0.5) / region.scale;
    const double dy = std::max({region.top - y, 0.0, y - region.bottom});
    for (std::uint32_t col = 0; col < width; ++col) {
      const double x = (region.tile.x + col + 0.5) / region.scale;
      const double dx = std::max({region.left - x, 0.0, x - region.right});
      const bool inside = dx == 0 && dy == 0;
      if (!inside && std::hypot(dx, dy) <= margin) continue;
      std::uint8_t rgba[4];
      std::memcpy(rgba, &pixels[std::size_t{row} * width + col], 4);
      const ColourSample sample{rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0};
      (inside ? out.inside : out.around).push_back(sample);
    }
  }
  return out;
}

Expected<ParagraphColourSamples, std::string> sample_paragraph_colours(
    render::RenderDocument& document, std::uint64_t page, const render::PageInfo& info,
    const OpRect& box) {
  const std::optional<ColourSampleRegion> region = colour_sample_region(info, box);
  if (!region) return ParagraphColourSamples{};
  render::RenderRequest request;
  request.page = page;
  request.scale = region->scale;
  request.tile = region->tile;
  request.kind = render::RenderKind::Image;
  const render::RenderResult result = document.render_page(request);
  if (result.error) return make_unexpected(*result.error);
  return sort_colour_samples(*region, result.pixels, result.width, result.height);
}

std::vector<ChosenColours> paragraph_colours(const Session& session,
                                             std::span<const PageColourRequest> requests) {
  std::vector<ChosenColours> out;
  out.reserve(requests.size());
  render::RenderSource source = session.render_source();
  // The page's own colours, not the ones the reader chose to read it in.
  source.options.reading_colors.reset();
  std::optional<render::RenderDocument> document;
  for (const PageColourRequest& request : requests) {
    ParagraphColourSamples samples;
    if (request.page < session.pages().size()) {
      if (!document) document.emplace(render::RenderDocument::open(source.bytes, source.options));
      auto sampled =
          sample_paragraph_colours(*document, request.page, session.pages()[request.page], request.box);
      if (sampled) samples = std::move(*sampled);
    }
    out.push_back(choose_paragraph_colours(std::move(samples.around), std::move(samples.inside)));
  }
  return out;
}

}  // namespace pdfdrell::engine
