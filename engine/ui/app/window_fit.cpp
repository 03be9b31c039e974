#include "engine/ui/app/window_fit.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::app {
namespace {

constexpr float kPointsToPixels = 1.3333334f;  // 96 / 72: pixels at 100 %
constexpr float kPageGap = 14;
constexpr float kExtraWidth = 140;
constexpr float kExtraHeight = 56;
constexpr float kMinWidth = 480, kMinHeight = 360;
constexpr float kMonitorShare = 0.9f;

bool finite_at_least(const std::array<float, 2>& size, float minimum) {
  return std::isfinite(size[0]) && std::isfinite(size[1]) && size[0] >= minimum && size[1] >= minimum;
}

float distance(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

std::vector<std::uint64_t> pages_shown_with(const panes::DocTab& tab, std::uint64_t page_count) {
  const std::uint64_t current = tab.current_page;
  if (current >= page_count) return {};
  if (!tab.two_pages) return {current};
  std::uint64_t first = 0;
  if (tab.cover_page) {
    if (current == 0) return {0};
    first = current - (current - 1) % 2;  // 1 and 2, 3 and 4, ...
  } else {
    first = current - current % 2;  // 0 and 1, 2 and 3, ...
  }
  std::vector<std::uint64_t> shown = {first};
  if (first + 1 < page_count) shown.push_back(first + 1);
  return shown;
}

std::optional<ViewerFitRequest> viewer_fit_request(const panes::DocTab& tab,
                                                   std::span<const render::PageInfo> pages) {
  const std::vector<std::uint64_t> shown = pages_shown_with(tab, pages.size());
  if (shown.empty()) return std::nullopt;
  ViewerFitRequest request;
  request.explicit_zoom = tab.fixed_zoom;
  const float gap = tab.page_gaps ? kPageGap : 0.0f;
  request.zoom_or_gap = tab.fixed_zoom ? tab.zoom : gap;
  const bool sideways = tab.view_rotation % 180 == 90;
  float width = 0, height = 0;
  for (const std::uint64_t index : shown) {
    const render::PageInfo& page = pages[index];
    const float w = sideways ? page.height : page.width;
    const float h = sideways ? page.width : page.height;
    width += w * kPointsToPixels;
    // std::max would keep a NaN met first; a NaN height is skipped instead.
    if (!std::isnan(h) && h * kPointsToPixels > height) height = h * kPointsToPixels;
  }
  request.content_width = width;
  request.content_height = height;
  request.extra_width = kExtraWidth + request.zoom_or_gap * static_cast<float>(shown.size() - 1);
  request.extra_height = kExtraHeight;
  return request;
}

std::vector<toolkit::ViewportCommand> plan_viewer_fit_commands(const WindowGeometry& window,
                                                               const ViewerFitRequest& request,
                                                               bool fit, bool centre) {
  using Kind = toolkit::ViewportCommand::Kind;
  std::vector<toolkit::ViewportCommand> commands;
  if (window.maximized || window.fullscreen) return commands;
  if (!finite_at_least(window.inner_size, 1) || !finite_at_least(window.page_area_size, 1)) {
    return commands;
  }
  std::array<float, 2> inner = window.inner_size;
  const bool zoom_usable =
      !request.explicit_zoom || (std::isfinite(request.zoom_or_gap) && request.zoom_or_gap > 0);
  if (fit && zoom_usable && finite_at_least({request.content_width, request.content_height}, 1)) {
    const float scale =
        request.explicit_zoom
            ? request.zoom_or_gap
            : std::max(0.0f, (window.page_area_size[1] - request.extra_height) / request.content_height);
    const float chrome_w = std::max(0.0f, window.inner_size[0] - window.page_area_size[0]);
    const float chrome_h = std::max(0.0f, window.inner_size[1] - window.page_area_size[1]);
    float w = chrome_w + request.extra_width + request.content_width * scale;
    float h = chrome_h + (request.explicit_zoom
                              ? request.content_height * request.zoom_or_gap + request.extra_height
                              : window.page_area_size[1]);
    if (window.monitor_size) {
      w = std::min(w, (*window.monitor_size)[0] * kMonitorShare);
      h = std::min(h, (*window.monitor_size)[1] * kMonitorShare);
    }
    w = std::round(std::max(w, kMinWidth));
    h = std::round(std::max(h, kMinHeight));
    if (std::isfinite(w) && std::isfinite(h) &&
        distance(w - window.inner_size[0], h - window.inner_size[1]) >= 1) {
      commands.push_back({Kind::InnerSize, {}, w, h, false, {}});
      inner = {w, h};
    }
  }
  if (centre && window.monitor_size && window.outer_rect) {
    const auto& monitor = *window.monitor_size;
    const auto& outer = *window.outer_rect;
    if (outer[0] <= monitor[0] && outer[1] <= monitor[1]) {
      const float deco_w = std::max(0.0f, outer[2] - window.inner_size[0]);
      const float deco_h = std::max(0.0f, outer[3] - window.inner_size[1]);
      const float x = std::round(std::max(0.0f, (monitor[0] - (inner[0] + deco_w)) / 2));
      const float y = std::round(std::max(0.0f, (monitor[1] - (inner[1] + deco_h)) / 2));
      if (std::isfinite(x) && std::isfinite(y) && distance(x - outer[0], y - outer[1]) >= 1) {
        commands.push_back({Kind::Position, {}, x, y, false, {}});
      }
    }
  }
  return commands;
}

}  // namespace pdfdrell::ui::app

// ---- the application object's side ----

#include "engine/cos/document/objects.h"
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

std::pair<bool, bool> viewer_window_preferences(const cos::Document& document) {
  const auto root = document.root_id();
  if (!root) return {false, false};
  const auto catalog = cos::load_object_or_null(document, root->number, root->generation);
  const cos::Dictionary* dict = catalog->as_dictionary();
  if (dict == nullptr) return {false, false};
  const cos::Object* prefs_ref = dict->find("ViewerPreferences");
  if (prefs_ref == nullptr) return {false, false};
  const auto prefs = cos::resolve_dictionary(document, *prefs_ref);
  if (!prefs) return {false, false};
  return {prefs->find_bool("FitWindow").value_or(false), prefs->find_bool("CenterWindow").value_or(false)};
}

void AppState::record_window_fit(std::uint64_t document_id, bool fit, bool centre) {
  if (!fit && !centre) return;
  pending_window_fit_ = PendingWindowFit{document_id, 30, fit, static_cast<std::uint8_t>(centre ? 1 : 0)};
}

void AppState::note_viewer_window_preferences(std::uint64_t document_id) {
  if (tabs_.size() != 1) return;
  const engine::Session* session = engine_.find(document_id);
  if (session == nullptr || session->document() == nullptr) return;
  const auto [fit, centre] = viewer_window_preferences(*session->document());
  record_window_fit(document_id, fit, centre);
}

void AppState::window_fit_step(toolkit::Context& context) {
  if (!pending_window_fit_.pending()) return;
  PendingWindowFit fit = std::exchange(pending_window_fit_, PendingWindowFit{});
  if (!active_tab_ || *active_tab_ >= tabs_.size() || tabs_.size() != 1) return;
  const DocTab& tab = tabs_[*active_tab_];
  if (tab.document_id != fit.document_id) return;
  const engine::Session* session = engine_.find(fit.document_id);
  std::optional<ViewerFitRequest> request;
  if (session != nullptr) request = viewer_fit_request(tab, session->pages());
  if (!request || !(tab.canvas_width > 0) || !(tab.canvas_height > 0)) {
    // The page area is laid out a few frames after the tab opens.
    if (fit.frames_left > 0) {
      --fit.frames_left;
      pending_window_fit_ = fit;
      context.request_repaint();
    }
    return;
  }
  const toolkit::WindowInfo& info = context.window();
  WindowGeometry geometry;
  geometry.inner_size = {info.width, info.height};
  geometry.page_area_size = {tab.canvas_width, tab.canvas_height};
  geometry.maximized = info.maximized;
  geometry.fullscreen = info.fullscreen;
  geometry.monitor_size = info.monitor_size;
  geometry.outer_rect = info.outer_rect;
  for (toolkit::ViewportCommand& command :
       plan_viewer_fit_commands(geometry, *request, fit.fit, fit.centre == 1)) {
    context.send(std::move(command));
  }
}

}  // namespace pdfdrell::ui::app
