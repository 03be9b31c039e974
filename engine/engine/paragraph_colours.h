// The colours an "Edit text" takes from the page: the part of the page around
// the paragraph is rendered, and its pixels are sorted into those inside the
// paragraph's box and those clearly around it. choose_paragraph_colours
// (orderings.h) picks the text and background colours from the two lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/engine/edit_context.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/orderings.h"
#include "engine/render/geometry.h"
#include "engine/render/render_document.h"
#include "engine/render/request.h"

namespace pdfdrell::engine {

// How far the rendered region reaches past the paragraph's box on each side,
// in points of the displayed page.
inline constexpr double kColourRegionGrowth = 4.0;
// Pixels per point of the sampling render, lowered for large regions so that
// a region never holds more than kMaxColourSamplePixels.
inline constexpr double kColourSampleScale = 3.0;
inline constexpr std::uint64_t kMaxColourSamplePixels = 4'000'000;

// The pixels of the sampling render, in the order they were read (rows from
// the top, each from the left).
struct ParagraphColourSamples {
  std::vector<ColourSample> inside;
  std::vector<ColourSample> around;
};

// The part of the rendered page that is sampled: the paragraph's box turned
// into the displayed page, grown by 4 points on each side and cut to the
// page, as a tile at `scale` pixels per point. None when nothing of it lies
// on the page or the box is not finite.
struct ColourSampleRegion {
  render::TileRect tile;
  float scale = 0;
  // The paragraph's box in displayed-page points (y down).
  double left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<ColourSampleRegion> colour_sample_region(const render::PageInfo& info,
                                                       const OpRect& box);

// Files each pixel of a rendered tile of `region` by its centre: inside the
// box, or around it when farther from the box than the margin (a tenth of
// the box's height, between 0.5 and 2 points); pixels in between are left
// out. Each sample is the pixel's red, green and blue divided by 255.
ParagraphColourSamples sort_colour_samples(const ColourSampleRegion& region,
                                           const std::vector<std::uint32_t>& pixels,
                                           std::uint32_t width, std::uint32_t height);

// Renders the region around the paragraph on page `page` (`info` is its
// geometry; `box` the paragraph's box in PDF space) and sorts its pixels.
// Empty lists when the region misses the page; the renderer's error text
// when the page could not be drawn.
Expected<ParagraphColourSamples, std::string> sample_paragraph_colours(
    render::RenderDocument& document, std::uint64_t page, const render::PageInfo& info,
    const OpRect& box);

class Session;

// The colours of each requested paragraph from the session's display copy as
// the user sees it, without reading colours. A page that can't be drawn
// gives no samples, so white background and black text.
std::vector<ChosenColours> paragraph_colours(const Session& session,
                                             std::span<const PageColourRequest> requests);

}  // namespace pdfdrell::engine
