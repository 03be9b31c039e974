#include "engine/ui/canvas/hotbar_placement.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {

std::optional<HotbarDock> parse_hotbar_dock(std::string_view text) {
  if (text == "top") return HotbarDock::Top;
  if (text == "left") return HotbarDock::Left;
  if (text == "right") return HotbarDock::Right;
  if (text == "bottom") return HotbarDock::Bottom;
  return std::nullopt;
}

void apply_hotbar_dock(HotbarSettings& s) {
  if (!s.dock) return;
  switch (*s.dock) {
    case HotbarDock::Top: s.position = {0.5f, 0}; s.vertical = false; break;
    case HotbarDock::Bottom: s.position = {0.5f, 1}; s.vertical = false; break;
    case HotbarDock::Left: s.position = {0, 0.5f}; s.vertical = true; break;
    case HotbarDock::Right: s.position = {1, 0.5f}; s.vertical = true; break;
  }
}

namespace {

float fraction(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

HotbarPlacement place_hotbar(const SurfaceRect& view, const HotbarSettings& settings,
                             std::optional<std::array<float, 2>> remembered_size,
                             std::optional<float> leftmost_page) {
  HotbarPlacement p;
  const bool full = settings.dock && settings.full_side;
  p.allowed = full ? view : SurfaceRect{view.x0 + 10, view.y0 + 10, view.x1 - 10, view.y1 - 10};
  p.size = remembered_size.value_or(kFirstHotbarSize);
  const float button = std::isfinite(settings.button_size) ? std::clamp(settings.button_size, 24.0f, 64.0f) : 32.0f;
  if (full) {
    if (settings.vertical) {
      p.size = {button + 12, p.allowed.height()};
    } else {
      p.size = {p.allowed.width(), button + 12};
    }
  }
  p.slack = {std::max(0.0f, p.allowed.width() - p.size[0]), std::max(0.0f, p.allowed.height() - p.size[1])};
  if (settings.dock || settings.placed) {
    p.corner = {p.allowed.x0 + p.slack[0] * fraction(settings.position[0]),
                p.allowed.y0 + p.slack[1] * fraction(settings.position[1])};
  } else {
    // Never placed: near the top left, centred in the margin left of the
    // pages when it fits there.
    float gap = 0;
    if (leftmost_page && !std::isnan(*leftmost_page)) gap = std::clamp(*leftmost_page - view.x0, 0.0f, 100.0f);
    const float x = gap >= p.size[0] + 16 ? view.x0 + (gap - p.size[0]) / 2 : view.x0 + 14;
    p.corner = {x, view.y0 + 14};
  }
  // Kept inside the allowed rectangle.
  p.corner[0] = std::clamp(p.corner[0], p.allowed.x0, std::max(p.allowed.x0, p.allowed.x1 - p.size[0]));
  p.corner[1] = std::clamp(p.corner[1], p.allowed.y0, std::max(p.allowed.y0, p.allowed.y1 - p.size[1]));
  if (settings.dock == HotbarDock::Top) {
    p.edge = HotbarEdge::Top;
  } else if (settings.dock == HotbarDock::Right) {
    p.edge = HotbarEdge::Right;
  } else if (settings.dock == HotbarDock::Bottom) {
    p.edge = HotbarEdge::Bottom;
  } else {
    p.edge = settings.vertical ? HotbarEdge::Left : HotbarEdge::Top;
  }
  return p;
}

ToolsWindowPlacement place_tools_window(const SurfaceRect& screen, const SurfaceRect& hotbar,
                                        std::optional<HotbarDock> dock,
                                        std::optional<std::array<float, 2>> moved_to) {
  const auto round32 = [](float v) { return std::round(v * 32.0f) / 32.0f; };
  const SurfaceRect w{round32(screen.x0) + 12, round32(screen.y0) + 12, round32(screen.x1) - 12,
                      round32(screen.y1) - 12};
  ToolsWindowPlacement out;
  out.width = std::clamp(w.width() - 28, 180.0f, 280.0f);
  if (moved_to) {
    out.corner = *moved_to;
    return out;
  }
  float y = hotbar.y0;
  if (dock == HotbarDock::Top) y = hotbar.y1 + 10;
  if (dock == HotbarDock::Bottom) y = hotbar.y0 - 500;
  y = std::clamp(y, w.y0, std::max(w.y0, w.y1 - 480));
  float x = hotbar.x1 + out.width + 28 + 10 < w.x1 ? hotbar.x1 + 14 : hotbar.x0 - out.width - 28 - 14;
  x = std::clamp(x, w.x0, std::max(w.x0, w.x1 - out.width - 28));
  out.corner = {x, y};
  return out;
}

bool tools_window_closes(const ToolsWindowClose& c) {
  if (c.escape || c.contents_closed) return true;
  if (!c.was_open || c.toggled_now || !c.drawn) return false;
  if (c.clicked_elsewhere) return true;
  if (c.pointer_pressed) {
    if (!c.pointer) return true;
    const auto& p = *c.pointer;
    return !(p[0] >= c.window.x0 && p[0] <= c.window.x1 && p[1] >= c.window.y0 && p[1] <= c.window.y1);
  }
  return false;
}

void paint_hotbar_frame(toolkit::Painter& painter, const SurfaceRect& rect,
                        const HotbarSettings& settings, const HotbarColours& colours) {
  const toolkit::PaintRect r{rect.x0, rect.y0, rect.x1, rect.y1};
  if (settings.dock && settings.full_side) {
    painter.fill_rect(r, colours.second);
    switch (*settings.dock) {
      case HotbarDock::Top: painter.line({r.x0, r.y1 - 0.5f}, {r.x1, r.y1 - 0.5f}, 1, colours.seventh); break;
      case HotbarDock::Left: painter.line({r.x1 - 0.5f, r.y0}, {r.x1 - 0.5f, r.y1}, 1, colours.seventh); break;
      case HotbarDock::Right: painter.line({r.x0 + 0.5f, r.y0}, {r.x0 + 0.5f, r.y1}, 1, colours.seventh); break;
      case HotbarDock::Bottom: painter.line({r.x0, r.y0 + 0.5f}, {r.x1, r.y0 + 0.5f}, 1, colours.seventh); break;
    }
    return;
  }
  const std::uint8_t alpha = colours.dark ? 100 : 28;
  painter.shadow_rect({r.x0, r.y0 + 4, r.x1, r.y1 + 4}, toolkit::Color32{0, 0, 0, alpha}, 16);
  painter.fill_rounded_rect(r, 12, colours.fifth);
  painter.stroke_rounded_rect(r, 12, 1, colours.sixth);
}

}  // namespace pdfdrell::ui::canvas

#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {

std::optional<std::string> show_hotbar(toolkit::Context& context, const HotbarFrame& frame,
                                       HotbarSettings& settings, HotbarToolsWindow& window,
                                       const HotbarContents& contents,
                                       const ToolsWindowContents& window_contents) {
  if (frame.suppressed) return std::nullopt;
  apply_hotbar_dock(settings);
  const std::string id = frame.second_pane ? "quick-bar-second-pane" : "quick-bar";
  const std::string size_key = id + "/size";
  const auto remembered = context.data().get_temp<std::array<float, 2>>(size_key);
  const HotbarPlacement placement = place_hotbar(frame.view, settings, remembered, frame.leftmost_page);
  const SurfaceRect bar{placement.corner[0], placement.corner[1], placement.corner[0] + placement.size[0],
                        placement.corner[1] + placement.size[1]};
  const bool was_open = window.open;
  HotbarContentsIo io{settings, placement, window.open};
  toolkit::show_area(id, {bar.x0, bar.y0, bar.x1, bar.y1}, [&] {
    toolkit::Painter painter;
    paint_hotbar_frame(painter, bar, settings, frame.colours);
    if (contents) contents(io);
  });
  context.data().insert_temp(size_key, placement.size);

  // The tools window.
  const toolkit::PointerState pointer = toolkit::pointer_state();
  bool drawn = false;
  SurfaceRect drawn_rect;
  bool close = false, moved = false;
  std::array<float, 2> moved_to{0, 0};
  if (window.open) {
    const ToolsWindowPlacement place = place_tools_window(
        frame.screen, bar, settings.dock, window.placed ? std::optional(window.corner) : std::nullopt);
    const float w = place.width + 28;
    const float h = std::min(480.0f, std::max(120.0f, frame.screen.y1 - place.corner[1] - 12));
    drawn_rect = {place.corner[0], place.corner[1], place.corner[0] + w, place.corner[1] + h};
    toolkit::show_area("hotbar-tools-window", {drawn_rect.x0, drawn_rect.y0, drawn_rect.x1, drawn_rect.y1}, [&] {
      toolkit::Painter painter;
      const toolkit::PaintRect r{drawn_rect.x0, drawn_rect.y0, drawn_rect.x1, drawn_rect.y1};
      painter.shadow_rect({r.x0, r.y0 + 6, r.x1, r.y1 + 6},
                          toolkit::Color32{0, 0, 0, static_cast<std::uint8_t>(frame.colours.dark ? 120 : 35)}, 20);
      painter.fill_rounded_rect(r, 10, frame.colours.fifth);
      painter.stroke_rounded_rect(r, 10, 1, frame.colours.sixth);
      painter.text(r.x0 + 14, r.y0 + 12, "Hotbar tools", 14, frame.colours.seventh);
      const toolkit::SurfaceResponse x =
          toolkit::sense_surface("hotbar-tools-close", {r.x1 - 30, r.y0 + 8, r.x1 - 10, r.y0 + 28});
      painter.line({r.x1 - 25, r.y0 + 13}, {r.x1 - 15, r.y0 + 23}, 1.5f, frame.colours.seventh);
      painter.line({r.x1 - 15, r.y0 + 13}, {r.x1 - 25, r.y0 + 23}, 1.5f, frame.colours.seventh);
      if (x.drag_stopped && x.hovered) close = true;
      ToolsWindowIo wio{place.width, settings};
      if (window_contents) window_contents(wio);
      close = close || wio.close;
      moved = wio.moved;
      moved_to = wio.moved_to;
    });
    drawn = true;
    window.corner = moved ? moved_to : place.corner;
  }
  ToolsWindowClose closing;
  closing.was_open = was_open;
  closing.toggled_now = io.toggled;
  closing.drawn = drawn;
  closing.pointer_pressed = std::any_of(pointer.pressed.begin(), pointer.pressed.end(), [](bool b) { return b; });
  closing.pointer = pointer.position;
  closing.window = drawn_rect;
  closing.escape = window.open && pointer.key_escape_pressed;
  closing.contents_closed = close;
  if (window.open && tools_window_closes(closing)) {
    window.open = false;
    window.placed = false;
  }
  window.placed = window.open && (window.placed || moved);
  return io.run;
}

}  // namespace pdfdrell::ui::canvas
