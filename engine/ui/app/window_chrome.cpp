#include "engine/ui/app/window_chrome.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/app/palette.h"
#include "engine/ui/toolkit/regions.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

float round_32nd(float v) { return std::round(v * 32) / 32; }

constexpr float kBand = 5;
constexpr float kCorner = 16;

toolkit::Color32 colour32(Colour c) { return toolkit::Color32{c.r, c.g, c.b, c.a}; }

}  // namespace

std::vector<ResizeRegion> resize_regions(toolkit::PaintRect area) {
  using E = toolkit::ResizeEdge;
  const float x0 = round_32nd(area.x0), y0 = round_32nd(area.y0);
  const float x1 = round_32nd(area.x1), y1 = round_32nd(area.y1);
  const auto region = [](E edge, float ax, float ay, float bx, float by) {
    // An end before its start is clamped to the start: the region is empty.
    return ResizeRegion{edge, {ax, ay, std::max(bx, ax), std::max(by, ay)}};
  };
  return {
      region(E::NorthWest, x0, y0, x0 + kCorner, y0 + kBand),
      region(E::NorthWest, x0, y0 + kBand, x0 + kBand, y0 + kCorner),
      region(E::NorthEast, x1 - kCorner, y0, x1, y0 + kBand),
      region(E::NorthEast, x1 - kBand, y0 + kBand, x1, y0 + kCorner),
      region(E::SouthWest, x0, y1 - kBand, x0 + kCorner, y1),
      region(E::SouthWest, x0, y1 - kCorner, x0 + kBand, y1 - kBand),
      region(E::SouthEast, x1 - kCorner, y1 - kBand, x1, y1),
      region(E::SouthEast, x1 - kBand, y1 - kCorner, x1, y1 - kBand),
      region(E::North, x0 + kCorner, y0, x1 - kCorner, y0 + kBand),
      region(E::South, x0 + kCorner, y1 - kBand, x1 - kCorner, y1),
      region(E::West, x0, y0 + kCorner, x0 + kBand, y1 - kCorner),
      region(E::East, x1 - kBand, y0 + kCorner, x1, y1 - kCorner),
  };
}

toolkit::PointerShape resize_cursor(toolkit::ResizeEdge edge) {
  using E = toolkit::ResizeEdge;
  using C = toolkit::PointerShape;
  switch (edge) {
    case E::North: return C::ResizeNorth;
    case E::South: return C::ResizeSouth;
    case E::East: return C::ResizeEast;
    case E::West: return C::ResizeWest;
    case E::NorthEast: return C::ResizeNorthEast;
    case E::SouthEast: return C::ResizeSouthEast;
    case E::NorthWest: return C::ResizeNorthWest;
    case E::SouthWest: return C::ResizeSouthWest;
  }
  return C::Default;
}

ResizeAction resize_action(toolkit::PaintRect area, const ResizeInput& input) {
  ResizeAction action;
  if (!input.pointer) return action;
  const auto [px, py] = *input.pointer;
  for (const ResizeRegion& region : resize_regions(area)) {
    const toolkit::PaintRect& r = region.rect;
    if (!(r.width() > 0 && r.height() > 0)) continue;
    if (px < r.x0 || px >= r.x1 || py < r.y0 || py >= r.y1) continue;
    action.cursor = resize_cursor(region.edge);
    if (input.pressed) action.begin = region.edge;
    break;
  }
  return action;
}

void draw_resize_edges(toolkit::Context& context) {
  const toolkit::WindowInfo& window = context.window();
  if (window.maximized || window.fullscreen) return;
  // The handles are judged from the pass's pointer before any panel, so
  // they lie above all of them.
  const toolkit::PointerState pointer = toolkit::pointer_state();
  const ResizeAction action =
      resize_action({0, 0, window.width, window.height}, {pointer.position, pointer.pressed[0]});
  if (action.cursor) context.set_cursor(*action.cursor);
  if (action.begin) {
    toolkit::ViewportCommand command;
    command.kind = toolkit::ViewportCommand::Kind::BeginResize;
    command.x = static_cast<float>(static_cast<int>(*action.begin));
    context.send(std::move(command));
  }
}

void about_box(toolkit::Context& context, toolkit::PaintRect area) {
  const Palette palette = current_palette(context);
  toolkit::Painter painter;
  float y = area.y0;
  painter.text(area.x0, y, "Quib Rado", 22, colour32(palette.text));
  y += toolkit::Painter::text_size("Quib Rado", 22).second;
  const std::string version = i18n::fill_placeholders(i18n::tr("Version {v}"), {{"v", "0.21.1"}});
  painter.text(area.x0, y, version, 14, colour32(palette.text_muted));
  y += toolkit::Painter::text_size(version, 14).second + 10;
  (void)y;
}

}  // namespace pdfdrell::ui::app
