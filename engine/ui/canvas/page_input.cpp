#include "engine/ui/canvas/page_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/canvas/detail/editors.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/overlays.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {

namespace detail {

toolkit::FloatingFrame bar_frame(const OverlayPalette& palette, float margin_x, float margin_y) {
  toolkit::FloatingFrame frame;
  frame.fill = palette.bar_fill;
  frame.stroke = palette.bar_stroke;
  frame.stroke_width = 1;
  frame.shadow_x = 0;
  frame.shadow_y = 4;
  frame.shadow_blur = 16;
  frame.shadow = toolkit::Color32{0, 0, 0, static_cast<std::uint8_t>(palette.dark ? 90 : 30)};
  frame.margin_left = frame.margin_right = margin_x;
  frame.margin_top = frame.margin_bottom = margin_y;
  frame.radius = 10;
  return frame;
}

toolkit::FloatingFrame popup_frame(const OverlayPalette& palette, float margin, float radius) {
  toolkit::FloatingFrame frame;
  frame.fill = palette.window_fill;
  frame.stroke = palette.window_stroke;
  frame.shadow_y = 4;
  frame.shadow_blur = 12;
  frame.shadow = palette.popup_shadow;
  frame.margin_left = frame.margin_right = frame.margin_top = frame.margin_bottom = margin;
  frame.radius = radius;
  return frame;
}

toolkit::PaintRect paint_rect(const SurfaceRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

}  // namespace detail

namespace {

// Ids of the areas that are one per window rather than one per tab.
constexpr std::string_view kHoverTipId = "canvas-hover-tip";
constexpr std::string_view kPageSizeId = "canvas-page-size-readout";
constexpr std::string_view kCleanupStripWord = "canvas-cleanup-strip";

void show_hover_tip(const HoverTip& tip) {
  if (!tip.text) return;
  toolkit::FloatingAreaOptions options;
  options.id = kHoverTipId;
  options.x = tip.position[0] + 14;
  options.y = tip.position[1] + 16;
  options.frame = detail::popup_frame(OverlayPalette{}, 6, 4);
  toolkit::show_floating_area(options, [&] { toolkit::label(*tip.text, std::nullopt, 0, 320); });
}

void show_find_bar_section(panes::DocTab& tab, const PageInputContext& page_context) {
  if (!tab.find || tab.find->hidden) return;
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id("find-bar", tab.uid);
  options.id = id;
  options.x = page_context.canvas.x1 - 18;
  options.y = page_context.canvas.y0 + 12;
  options.pivot_x = 1;
  options.frame = detail::bar_frame(page_context.palette, 10, 6);
  FindBarReport report;
  toolkit::show_floating_area(options, [&] { report = page_context.editor_services().show_find_bar(*tab.find); });
  if (report.close) {
    tab.find.reset();
    return;
  }
  if (report.replace_all) {
    panes::TabAction action;
    action.text = "replace";
    action.argument = *report.replace_all ? 1 : 0;
    tab.pending_tab_action = std::move(action);
  }
  if (tab.find->query != tab.find->searched_query) tab.restart_find(page_context.pages);
  if (report.step_forward) tab.step_find_match(*report.step_forward, page_context.pages);
}

void show_page_size_section(panes::DocTab& tab, const PageInputContext& page_context) {
  if (!page_context.show_page_size || tab.current_page >= page_context.pages.size()) return;
  const toolkit::PointerState pointer = toolkit::pointer_state();
  if (!pointer.position ||
      !page_size_readout_wanted(page_context.canvas, (*pointer.position)[0], (*pointer.position)[1])) {
    return;
  }
  const render::PageInfo& page = page_context.pages[tab.current_page];
  const std::string text = page_size_text(page.width, page.height, page_context.unit);
  toolkit::FloatingAreaOptions options;
  options.id = kPageSizeId;
  options.x = page_context.canvas.x0 + 14;
  options.y = page_context.canvas.y1 - 14;
  options.pivot_y = 1;
  options.frame = detail::bar_frame(page_context.palette, 8, 4);
  options.frame.shadow.reset();
  options.frame.radius = 6;
  toolkit::show_floating_area(options, [&] { toolkit::label(text, page_context.palette.bar_text); });
}

void show_cleanup_section(panes::DocTab& tab, const PageInputContext& page_context) {
  if (!page_context.cleanup_tool) return;
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id(kCleanupStripWord, tab.uid);
  options.id = id;
  options.x = page_context.canvas.x1 - 18;
  options.y = page_context.canvas.y0 + 12;
  options.pivot_x = 1;
  options.frame = detail::bar_frame(page_context.palette, 12, 8);
  toolkit::show_floating_area(options, [&] { page_context.editor_services().show_cleanup_strip(tab.uid); });
}

bool inside(const SurfaceRect& r, const std::array<float, 2>& p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

}  // namespace

std::string overlay_id(std::string_view word, std::uint64_t tab) {
  return std::string(word) + "-" + std::to_string(tab);
}

std::string page_size_text(float width, float height, SizeUnit unit) {
  double factor = 1.0 / 72;
  int decimals = 2;
  const char* suffix = "in";
  switch (unit) {
    case SizeUnit::Inches: break;
    case SizeUnit::Millimetres: factor = 0.35277777777777775; decimals = 1; suffix = "mm"; break;
    case SizeUnit::Centimetres: factor = 0.035277777777777776; decimals = 2; suffix = "cm"; break;
    case SizeUnit::Points: factor = 1; decimals = 1; suffix = "pt"; break;
  }
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.*f \xC3\x97 %.*f %s", decimals, width * factor, decimals,
                height * factor, suffix);
  return buffer;
}

bool page_size_readout_wanted(const SurfaceRect& canvas, float x, float y) {
  const float middle_x = (canvas.x0 + canvas.x1) / 2;
  const float middle_y = (canvas.y0 + canvas.y1) / 2;
  return x >= canvas.x0 && x < middle_x && y > middle_y && y <= canvas.y1;
}

const PlacedPage* visible_page(const panes::DocTab& tab, std::uint64_t page) {
  for (const PlacedPage& placed : tab.page_placements) {
    if (placed.page == page) return &placed;
  }
  return nullptr;
}

std::optional<std::array<float, 2>> page_to_screen_point(const panes::DocTab& tab,
                                                         std::span<const render::PageInfo> pages,
                                                         std::uint64_t page, engine::OpPoint point) {
  const PlacedPage* placed = visible_page(tab, page);
  if (placed == nullptr || page >= pages.size()) return std::nullopt;
  const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  const SurfaceRect r = map_page_rect(placed->placement, pages, page, x, y, x, y);
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0)) return std::nullopt;
  return std::array<float, 2>{r.x0, r.y0};
}

std::optional<engine::OpPoint> screen_to_page_point(const PlacedPage& placed,
                                                    std::span<const render::PageInfo> pages, float x, float y) {
  if (placed.page >= pages.size()) return std::nullopt;
  const SurfaceRect& r = placed.placement.rect;
  if (!(r.width() > 0) || !(r.height() > 0)) return std::nullopt;
  Fractions f{(x - r.x0) / r.width(), (y - r.y0) / r.height()};
  const render::PageInfo& info = pages[placed.page];
  const auto own = static_cast<std::uint32_t>(((info.rotation % 360) + 360) % 360);
  f = unturn_fractions(unturn_fractions(f, placed.placement.rotation), own);
  const auto& crop = info.crop_box;
  const double w = std::max(crop[2] - crop[0], 1.0f);
  const double h = std::max(crop[3] - crop[1], 1.0f);
  const engine::OpPoint point{crop[0] + f.x * w, crop[3] - f.y * h};
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
  return point;
}

std::optional<engine::OpRect> screen_rect_to_page_rect(const PlacedPage& placed,
                                                       std::span<const render::PageInfo> pages,
                                                       const SurfaceRect& rect) {
  const auto a = screen_to_page_point(placed, pages, rect.x0, rect.y0);
  const auto b = screen_to_page_point(placed, pages, rect.x1, rect.y1);
  if (!a || !b) return std::nullopt;
  return engine::OpRect{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)};
}

float page_scale(const PlacedPage& placed, std::span<const render::PageInfo>) {
  const PagePlacement& p = placed.placement;
  const bool quarter = p.rotation == 90 || p.rotation == 270;
  const float shown = quarter ? p.rect.height() : p.rect.width();
  return shown / std::max(p.view_width, 1.0f);
}

bool canvas_page_input(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                       bool canvas_flag, const HoverTip& tip) {
  show_hover_tip(tip);
  show_find_bar_section(tab, page_context);
  show_page_size_section(tab, page_context);
  show_cleanup_section(tab, page_context);
  detail::show_comment_composer(context, tab, page_context);
  detail::show_comment_popups(context, tab, page_context);

  bool pointer_over = false;
  const toolkit::PointerState pointer = toolkit::pointer_state();
  if (pointer.position && inside(tab.view_rect, *pointer.position)) {
    pointer_over = true;
  } else if (tab.last_canvas_pointer && inside(tab.view_rect, *tab.last_canvas_pointer)) {
    pointer_over = true;
  }
  if (tab.text_line_editor) detail::show_text_line_editor(context, tab, page_context, pointer_over);
  if (!canvas_flag) tab.keep_field_focus = false;
  detail::field_editor_step(context, tab, page_context, canvas_flag);
  if (tab.fill_rado_text) detail::show_fill_rado_text(context, tab, page_context);
  if (!tab.added_text_editor) return false;
  return detail::show_added_text_editor(context, tab, page_context);
}

}  // namespace pdfdrell::ui::canvas
