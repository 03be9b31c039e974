// Moving a tab from page to page: the view part of a PDF destination and
// the helpers behind DocTab's navigation operations (go_to_page,
// go_to_destination, go_to_page_rect, go_to_typed_page, page_number_text,
// step_page, history_step, declared with the tab).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/geometry.h"

namespace pdfdrell::ui::canvas {

inline constexpr std::size_t kHistoryLimit = 200;
// Where a destination's point lands from the view's left edge.
inline constexpr float kDestinationOffsetX = 70.0f;

struct DestinationView {
  enum class Kind : std::uint8_t { PageOnly, XYZ, Fit, FitH, FitV, FitR };
  Kind kind = Kind::PageOnly;
  // XYZ: left, top, zoom. FitH: top. FitV: left. FitR: left, bottom, right,
  // top, all four present.
  std::optional<float> left, top, zoom;
  float right = 0, bottom = 0;

  static DestinationView page_only() { return {}; }
  static DestinationView xyz(std::optional<float> left, std::optional<float> top,
                             std::optional<float> zoom) {
    DestinationView v;
    v.kind = Kind::XYZ;
    v.left = left;
    v.top = top;
    v.zoom = zoom;
    return v;
  }
  static DestinationView fit() {
    DestinationView v;
    v.kind = Kind::Fit;
    return v;
  }
  static DestinationView fit_h(std::optional<float> top) {
    DestinationView v;
    v.kind = Kind::FitH;
    v.top = top;
    return v;
  }
  static DestinationView fit_v(std::optional<float> left) {
    DestinationView v;
    v.kind = Kind::FitV;
    v.left = left;
    return v;
  }
  static DestinationView fit_r(float left, float bottom, float right, float top) {
    DestinationView v;
    v.kind = Kind::FitR;
    v.left = left;
    v.bottom = bottom;
    v.right = right;
    v.top = top;
    return v;
  }
  friend bool operator==(const DestinationView&, const DestinationView&) = default;
};

// A PDF point of a page as fractions of the page as shown on screen (page
// rotation plus view rotation); each fraction is present exactly when its
// coordinate is given and finite.
struct ScreenFractions {
  std::optional<float> x, y;
};
ScreenFractions pdf_point_fractions(const render::PageInfo& page, std::uint16_t view_rotation,
                                    std::optional<float> x, std::optional<float> y);

// An unsigned decimal page number: optional "+", digits only, no overflow.
std::optional<std::uint64_t> parse_page_number(std::string_view text);

}  // namespace pdfdrell::ui::canvas
