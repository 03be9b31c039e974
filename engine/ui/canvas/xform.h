// Between the screen and PDF space of a page: a pointer over a displayed page
// to a PDF point, and two PDF points to the box they span as the page is
// displayed. Both are pure; every division by a width or height uses it
// raised to at least 0.001.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/render/geometry.h"
#include "engine/ui/canvas/page_transforms.h"

namespace pdfdrell::ui::canvas {

// The PDF point of page `index` of `pages` under the screen point, through
// the placement of a page drawn this frame. `index` must name an entry.
// Points off the placement map, unclamped, off the crop box.
std::array<double, 2> view_point_to_pdf(const PagePlacement& placement,
                                        std::span<const render::PageInfo> pages, std::size_t index,
                                        std::array<float, 2> point);

// The box two PDF points span as the page is displayed: the PDF point of its
// displayed top-left corner, then its displayed width and height in points.
std::array<double, 4> pdf_span_to_view_box(const render::PageInfo& page, std::array<double, 2> a,
                                           std::array<double, 2> b);

}  // namespace pdfdrell::ui::canvas
