// Fitting and centring the window for a document whose viewer preferences
// ask for it (FitWindow, CenterWindow). The opening code records a pending
// fit; the drawing step carries it out once the page area has a size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

// What the window must hold to show the tab's current page(s).
struct ViewerFitRequest {
  bool explicit_zoom = false;
  float zoom_or_gap = 0;      // the zoom factor when explicit, else the gap between pages
  float content_width = 0;    // pixels at 100 %
  float content_height = 0;
  float extra_width = 0;
  float extra_height = 56;
};

// The window as the toolkit sees it in one frame, in points.
struct WindowGeometry {
  std::array<float, 2> inner_size{};
  std::array<float, 2> page_area_size{};
  bool maximized = false;
  bool fullscreen = false;
  std::optional<std::array<float, 2>> monitor_size;
  std::optional<std::array<float, 4>> outer_rect;  // x, y, width, height
};

// The pages shown together with the tab's current page, in order.
std::vector<std::uint64_t> pages_shown_with(const panes::DocTab& tab, std::uint64_t page_count);

// None when the tab's current page is past the last page.
std::optional<ViewerFitRequest> viewer_fit_request(const panes::DocTab& tab,
                                                   std::span<const render::PageInfo> pages);

// Zero, one or two commands: an inner size, then an outer position.
std::vector<toolkit::ViewportCommand> plan_viewer_fit_commands(const WindowGeometry& window,
                                                               const ViewerFitRequest& request,
                                                               bool fit, bool centre);

// A fit recorded when a document asking for one opened as the only tab.
struct PendingWindowFit {
  std::uint64_t document_id = 0;
  std::uint8_t frames_left = 30;
  bool fit = false;
  std::uint8_t centre = 2;  // 0 or 1; 2 means nothing is pending
  bool pending() const { return centre != 2; }
};

}  // namespace pdfdrell::ui::app
