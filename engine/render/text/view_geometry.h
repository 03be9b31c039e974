// View coordinates (page-text coordinates: from the top-left of the displayed
// page, y down, rotation applied) to PDF page space (unrotated, y up), for
// what is written into documents: quadrilaterals of selections and marks,
// destination coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/render/geometry.h"
#include "engine/render/text/page_text.h"

namespace pdfdrell::render {

// What the mapping reads of a page.
struct PageViewFrame {
  std::array<float, 4> page_box{};  // X0, Y0, X1, Y1 in PDF space, ordered
  float width = 1;                  // the displayed page, after rotation
  float height = 1;
  std::uint16_t rotation = 0;  // 0, 90, 180 or 270, clockwise
};

PageViewFrame view_frame(const PageInfo& page);

// Each result is present when the input it comes from is present and finite:
// on a page turned by 90 or 270 degrees the PDF x comes from the view y and
// the PDF y from the view x. No clamping: points off the page extrapolate.
std::pair<std::optional<float>, std::optional<float>> view_point_to_pdf(
    const PageViewFrame& frame, std::optional<float> x, std::optional<float> y);

// The images of the view corners (x0, y0), (x1, y0), (x0, y1), (x1, y1) as
// x, y pairs: for an ordered rectangle the displayed top-left, top-right,
// bottom-left and bottom-right, whatever the rotation.
std::array<double, 8> view_rect_to_pdf(const PageViewFrame& frame, const TextRect& rect);

inline std::pair<std::optional<float>, std::optional<float>> view_point_to_pdf(
    const PageInfo& page, std::optional<float> x, std::optional<float> y) {
  return view_point_to_pdf(view_frame(page), x, y);
}
inline std::array<double, 8> view_rect_to_pdf(const PageInfo& page, const TextRect& rect) {
  return view_rect_to_pdf(view_frame(page), rect);
}

}  // namespace pdfdrell::render
