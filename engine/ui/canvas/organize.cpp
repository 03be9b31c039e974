#include "engine/ui/canvas/organize.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/engine/session.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/canvas/render_key.h"
#include "engine/ui/canvas/wheel_flip.h"
#include "engine/ui/canvas/zoom_wheel.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

bool contains(const SurfaceRect& r, const std::array<float, 2>& p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

}  // namespace

using toolkit::Color32;
using toolkit::PaintRect;

// ---- insertion gaps and drop slots ----

bool show_insertion_gap(std::size_t index, float x, float y, float height, std::string label,
                        const GapColours& colours) {
  const std::string id = "org-gap-" + std::to_string(index);
  const toolkit::SurfaceResponse r = toolkit::sense_surface(id, {x - 11, y - 11, x + 11, y + 11});
  toolkit::Painter painter;
  Color32 plus = colours.plus;
  if (r.hovered) {
    painter.line({x, y - height / 2}, {x, y + height / 2}, 3, colours.accent);
    painter.fill_circle({x, y}, 9, colours.accent);
    painter.stroke_circle({x, y}, 9, 1, colours.accent);
    plus = Color32::rgb(255, 255, 255);
    // The label, as the gap's tooltip, just below it.
    const auto [w, h] = toolkit::Painter::text_size(label, 12);
    const PaintRect tip{x - w / 2 - 6, y + 14, x + w / 2 + 6, y + 14 + h + 6};
    painter.fill_rounded_rect(tip, 4, Color32{20, 20, 24, 230});
    painter.text(x, y + 17, label, 12, Color32::rgb(255, 255, 255), 0, toolkit::TextAlign::Centre);
  } else {
    painter.fill_circle({x, y}, 9, colours.fill);
    painter.stroke_circle({x, y}, 9, 1, colours.outline);
  }
  painter.line({x - 4, y}, {x + 4, y}, 1.5f, plus);
  painter.line({x, y - 4}, {x, y + 4}, 1.5f, plus);
  // A click is a release over the gap after a press on it.
  return r.drag_stopped && r.hovered;
}

std::optional<std::size_t> nearest_drop_slot(std::span<const DropCell> cells,
                                             std::array<float, 2> point) {
  if (cells.empty()) return std::nullopt;
  const auto distance = [&](const DropCell& c) {
    if (c.min[0] > c.max[0] || c.min[1] > c.max[1]) return std::numeric_limits<double>::infinity();
    double d = 0;
    for (int axis = 0; axis < 2; ++axis) {
      const double p = point[axis];
      const double outside = p < c.min[axis] ? c.min[axis] - p : (p > c.max[axis] ? p - c.max[axis] : 0.0);
      d += outside * outside;
    }
    return d;
  };
  const DropCell* best = nullptr;
  double best_distance = 0;
  for (const DropCell& c : cells) {
    const double d = distance(c);
    // NaN distances never win; the earlier cell wins a tie.
    if (best == nullptr ? !std::isnan(d) : d < best_distance) {
      best = &c;
      best_distance = d;
    }
  }
  if (best == nullptr) best = &cells.front();
  const float centre = (best->min[0] + best->max[0]) / 2;
  return best->index + (point[0] < centre ? 0 : 1);
}

// ---- the grid's rules ----

std::array<float, 2> grid_cell_size(float zoom) { return {146 * zoom + 44, 194 * zoom + 88}; }

float grid_zoom_from_preference(float tab_zoom, float preference) {
  if (!std::isfinite(preference)) return tab_zoom;
  return std::clamp(preference, kMinGridZoom, kMaxGridZoom);
}

bool may_reorganize(bool has_document, const std::optional<crypt::Permissions>& permissions) {
  if (!has_document) return false;
  if (!permissions || permissions->owner_access) return true;
  constexpr std::uint32_t kModify = 1u << 3;     // bit 4
  constexpr std::uint32_t kAssemble = 1u << 10;  // bit 11
  return (permissions->bits & (permissions->revision >= 3 ? kAssemble : kModify)) != 0;
}

bool may_reorganize(const engine::Session& session) {
  return may_reorganize(session.document() != nullptr, session.permissions());
}

void apply_organize_keys(panes::DocTab& tab, const OrganizeKeys& keys) {
  if (keys.delete_key || keys.backspace) {
    const std::vector<std::uint64_t> pages = tab.pages_to_act_on();
    // A delete never removes every page.
    if (!pages.empty() && pages.size() < tab.page_count) {
      tab.pending_edit = engine::EditOp(engine::ops::DeletePages{pages});
    }
  }
  if (keys.escape) tab.page_selection.clear();
  if (keys.copy || keys.cut) {
    tab.organize.request = kOrganizeCopy;
    tab.organize.cut = keys.cut && !keys.copy;
  }
  if (keys.paste) tab.organize.request = kOrganizePaste;
}

std::uint32_t thumbnail_budget_width(std::uint64_t page_count, float pixels_per_point,
                                     float page_width, float page_height) {
  std::uint64_t p = 1;
  while (p < page_count && p < (std::uint64_t{1} << 62)) p <<= 1;
  const double budget = 25165824.0 / static_cast<double>(p);
  const double device = std::isnan(pixels_per_point) ? 0.25 : std::max(0.25, double(pixels_per_point));
  const double scale = std::min({4.0, device, 0.98 * std::sqrt(budget / 307200.0)});
  const double w = std::isfinite(page_width) ? std::max(1.0, double(page_width)) : 1.0;
  const double h = std::isfinite(page_height) ? std::max(1.0, double(page_height)) : 1.0;
  const double width = std::ceil(std::min(240.0 / w, 320.0 / h) * scale * w - 0.01);
  if (!std::isfinite(width)) return 1;
  if (width >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(std::max(1.0, width));
}

void prune_grid_textures(panes::DocTab& tab, std::span<const render::PageInfo> pages,
                         float pixels_per_point, std::span<const SmallGridImage> small,
                         std::vector<render::RenderRequest> requests) {
  std::set<std::uint64_t> kept;
  for (const SmallGridImage& s : small) {
    if (s.page >= pages.size()) {
      kept.insert(s.page);
      continue;
    }
    const std::uint32_t budget = thumbnail_budget_width(pages.size(), pixels_per_point,
                                                        pages[s.page].width, pages[s.page].height);
    if (0.9 * static_cast<double>(s.shown_width) > static_cast<double>(budget)) kept.insert(s.page);
  }
  std::erase_if(requests, [&](const render::RenderRequest& r) { return !kept.contains(r.page); });
  std::erase_if(tab.image_cache.grid_images, [&](const auto& e) { return !kept.contains(e.first); });
  auto& list = tab.image_cache.frame_render_requests;
  list.insert(list.end(), requests.begin(), requests.end());
}

void open_page_from_grid(panes::DocTab& tab, std::uint64_t page) {
  tab.organize_view_shown = false;
  tab.organize.drag.reset();
  tab.organize.drop_slot.reset();
  // go_to_page keeps the history, lets the search forget its position and
  // asks the page view to reveal the page's top.
  tab.go_to_page(page);
  tab.pending_page_point.reset();
  tab.pending_scroll_offset.reset();
}

std::optional<GridZoomChange> grid_zoom_step(const GridZoomInput& in) {
  std::optional<float> wanted;
  if (in.pointer_over_grid && std::fabs(in.factor - 1.0f) > 0.001f && !in.auto_scrolling) {
    wanted = in.factor * in.zoom;
  } else if (in.pending_zoom) {
    wanted = in.pending_zoom;
  }
  if (!wanted || !std::isfinite(*wanted)) return std::nullopt;
  const float zoom = std::clamp(*wanted, kMinGridZoom, kMaxGridZoom);
  if (zoom == in.zoom) return std::nullopt;
  GridZoomChange change;
  change.zoom = zoom;
  const GridCell* anchor = nullptr;
  if (in.pointer_over_grid && in.pointer) {
    const auto& p = *in.pointer;
    for (const GridCell& c : in.cells) {
      if (p[0] >= c.rect.x0 && p[0] <= c.rect.x1 && p[1] >= c.rect.y0 && p[1] <= c.rect.y1) {
        anchor = &c;
        break;
      }
    }
  }
  if (anchor == nullptr) {
    for (const GridCell& c : in.cells) {
      if (c.rect.y1 > in.grid_top) {
        anchor = &c;
        break;
      }
    }
  }
  if (anchor != nullptr) change.anchor = GridAnchor{anchor->page, anchor->rect.y0 - in.grid_top};
  return change;
}

// ---- the basic organizer ----

namespace {

constexpr float kGridMargin = 16;
constexpr float kColumnGap = 28;  // room for an insertion gap between cards
constexpr float kRowGap = 12;
constexpr float kDragDistance = 4;
constexpr double kDoubleClickSeconds = 0.4;

}  // namespace

std::array<float, 2> GridLayout::cell_origin(std::uint64_t page) const {
  const std::uint64_t cols = std::max<std::uint64_t>(columns, 1);
  const auto col = static_cast<float>(page % cols);
  const auto row = static_cast<float>(page / cols);
  return {margin + col * (cell[0] + column_gap), margin + row * (cell[1] + row_gap)};
}

GridLayout grid_layout(std::uint64_t page_count, std::array<float, 2> cell, float view_width) {
  GridLayout g;
  g.cell = cell;
  g.margin = kGridMargin;
  g.column_gap = kColumnGap;
  g.row_gap = kRowGap;
  const float usable = view_width - 2 * kGridMargin + kColumnGap;
  const float per = cell[0] + kColumnGap;
  if (std::isfinite(usable) && per > 0 && usable > per) {
    g.columns = static_cast<std::size_t>(std::min(usable / per, 4096.0f));
  }
  g.columns = std::max<std::size_t>(g.columns, 1);
  const std::uint64_t rows = (page_count + g.columns - 1) / g.columns;
  g.content_height = 2 * kGridMargin + static_cast<float>(rows) * cell[1] +
                     static_cast<float>(rows > 0 ? rows - 1 : 0) * kRowGap;
  return g;
}

void BasicPageOrganizer::show_toolbar(const OrganizeGridFrame& frame, PaintRect area) {
  toolkit::Painter painter;
  const std::size_t selected = frame.selection.size();
  std::string text = std::to_string(frame.pages.size()) + (frame.pages.size() == 1 ? " page" : " pages");
  if (selected > 1) text += ", " + std::to_string(selected) + " selected";
  painter.text(area.x0, area.y0 + (area.height() - 14) / 2, text, 13, frame.palette.weak_text);
}

void BasicPageOrganizer::show_grid(const OrganizeGridFrame& frame, PaintRect area,
                                   OrganizeGridOutput& out) {
  panes::DocTab& tab = *frame.tab;
  const std::uint64_t count = frame.pages.size();
  const GridLayout layout = grid_layout(count, frame.cell_size, area.width() - toolkit::scroll_bar_width());
  const toolkit::PointerState pointer = toolkit::pointer_state();

  toolkit::ScrollAreaOptions options;
  const std::string id = "organize-grid-" + std::to_string(tab.document_id);
  options.id = id;
  options.rect = area;
  options.content_width = area.width() - toolkit::scroll_bar_width();
  options.content_height = layout.content_height;
  if (frame.anchor && frame.anchor->page < count) {
    options.offset_y = std::max(0.0f, layout.cell_origin(frame.anchor->page)[1] - frame.anchor->offset);
  } else if (frame.scroll_request) {
    options.offset_y = std::max(0.0f, *frame.scroll_request);
  } else if (tab.scroll_to_page && *tab.scroll_to_page < count) {
    options.offset_y = std::max(0.0f, layout.cell_origin(*tab.scroll_to_page)[1] - kGridMargin);
    tab.scroll_to_page.reset();
  }
  if (frame.scroll_by[1] != 0) {
    options.offset_y = std::max(0.0f, options.offset_y.value_or(tab.organize.grid_offset) - frame.scroll_by[1]);
  }

  const float image_w = frame.cell_size[0] - 44, image_h = frame.cell_size[1] - 88;
  std::vector<toolkit::TexturedMesh> meshes;
  const toolkit::ScrollAreaOutput shown = toolkit::show_scroll_area(options, [&](const toolkit::ScrollViewport& v) {
    toolkit::Painter painter;
    toolkit::WindowMeshPainter mesh_painter;
    const float top = v.visible.y0 - v.origin_y, bottom = v.visible.y1 - v.origin_y;
    const float row_h = layout.cell[1] + layout.row_gap;
    const auto first_row = static_cast<std::uint64_t>(std::max(0.0f, (top - layout.margin) / row_h));
    const std::uint64_t cols = layout.columns;
    const Color32 white = Color32::rgb(255, 255, 255);
    const Color32 selected_fill = Color32::rgba_unmultiplied(frame.accent.r, frame.accent.g, frame.accent.b, 40);
    for (std::uint64_t page = first_row * cols; page < count; ++page) {
      const auto o = layout.cell_origin(page);
      if (o[1] > bottom) break;
      const SurfaceRect cell{v.origin_x + o[0], v.origin_y + o[1], v.origin_x + o[0] + layout.cell[0],
                             v.origin_y + o[1] + layout.cell[1]};
      out.cells.push_back({page, cell});
      const bool selected = std::binary_search(frame.selection.begin(), frame.selection.end(), page);
      if (selected) {
        painter.fill_rounded_rect({cell.x0, cell.y0, cell.x1, cell.y1}, 8, selected_fill);
        painter.stroke_rounded_rect({cell.x0, cell.y0, cell.x1, cell.y1}, 8, 2, frame.accent);
      }
      // The page fitted into the image box, centred.
      const float pw = std::max(frame.pages[page].width, 1.0f), ph = std::max(frame.pages[page].height, 1.0f);
      const float fit = std::min(image_w / pw, image_h / ph);
      const float w = pw * fit, h = ph * fit;
      const float x0 = cell.x0 + (layout.cell[0] - w) / 2, y0 = cell.y0 + 22 + (image_h - h) / 2;
      const PaintRect paper{x0, y0, x0 + w, y0 + h};
      if (frame.page_edge_shadows) painter.shadow_rect(paper, frame.palette.shadow, 8);
      painter.fill_rect(paper, white);
      painter.stroke_rect(paper, 1, frame.palette.border);
      tab.image_cache.thumbnail_wants[page] = true;
      const auto shown_px = static_cast<std::uint32_t>(std::max(1.0f, std::ceil(w * frame.pixels_per_point)));
      const PagePlacement placement{{paper.x0, paper.y0, paper.x1, paper.y1}, pw, ph, 0};
      const auto grid = tab.image_cache.grid_images.find(page);
      const auto thumb = tab.image_cache.thumbnails.find(page);
      const std::uint32_t thumb_w = thumb != tab.image_cache.thumbnails.end() ? thumb->second.texture.width() : 0;
      if (grid != tab.image_cache.grid_images.end() && grid->second.texture) {
        paint_page_texture(mesh_painter, grid->second.texture.id(), placement, FractionRect{});
      } else if (thumb_w > 0) {
        paint_page_texture(mesh_painter, thumb->second.texture.id(), placement, FractionRect{});
      }
      if (static_cast<double>(thumb_w) < 0.9 * shown_px) {
        out.small_images.push_back({page, shown_px});
        const bool has_grid = grid != tab.image_cache.grid_images.end() && grid->second.width > 0;
        const double ratio = has_grid ? double(grid->second.width) / shown_px : 0.0;
        const bool under_way = std::any_of(tab.image_cache.sent.begin(), tab.image_cache.sent.end(),
                                           [&](const render::RenderRequest& r) {
                                             return r.page == page && is_grid_key(render_key(r));
                                           });
        if ((!has_grid || ratio < 0.9 || ratio > 1.6) && !under_way) {
          render::RenderRequest r;
          r.page = page;
          r.scale = static_cast<float>(shown_px) / pw;
          r.render_options = kGridKey | fixed_scale(r.scale);
          r.option_flag = 1;
          out.grid_requests.push_back(r);
        }
      }
      const std::string number = std::to_string(page + 1);
      painter.text((cell.x0 + cell.x1) / 2, cell.y1 - 50, number, 13, frame.palette.weak_text, 0,
                   toolkit::TextAlign::Centre);

      // Selection, double click and the start of a page drag.
      const toolkit::SurfaceResponse r = toolkit::sense_surface("org-card-" + std::to_string(page),
                                                               {cell.x0, cell.y0, cell.x1, cell.y1});
      if (r.pressed) {
        const bool double_click = tab.organize.last_press_page == page &&
                                  frame.now - tab.organize.last_press_time < kDoubleClickSeconds;
        tab.organize.last_press_page = page;
        tab.organize.last_press_time = frame.now;
        if (double_click) {
          out.open_page = page;
        } else if (!(selected && !pointer.shift && !pointer.ctrl && frame.may_reorganize)) {
          tab.click_select_page(page, pointer.shift, pointer.ctrl, false);
        }
        if (frame.may_reorganize && pointer.position) {
          GridPageDrag drag;
          drag.origin = *pointer.position;
          if (selected && !pointer.shift && !pointer.ctrl && !double_click) drag.select_on_release = page;
          drag.pages = tab.pages_to_act_on();
          if (std::find(drag.pages.begin(), drag.pages.end(), page) == drag.pages.end()) drag.pages = {page};
          tab.organize.drag = std::move(drag);
        }
      }
    }
    // Insertion gaps between the cards of a row and after the last card.
    if (frame.may_reorganize && !out.cells.empty()) {
      GapColours colours;
      colours.accent = frame.accent;
      colours.outline = frame.palette.border;
      colours.plus = frame.palette.weak_text;
      for (const GridCell& c : out.cells) {
        const bool last = c.page + 1 == count;
        const bool row_end = (c.page + 1) % cols == 0;
        if (!last && row_end) continue;
        const std::uint64_t before = c.page + 1;
        std::string label = last ? std::string("Insert a file at the end")
                                 : "Insert a file before page " + std::to_string(before + 1);
        if (show_insertion_gap(before, c.rect.x1 + kColumnGap / 2, (c.rect.y0 + c.rect.y1) / 2,
                               layout.cell[1], std::move(label), colours)) {
          tab.organize.insert_file_at = before;
        }
      }
    }
    // A page drag: past a few points it moves; its release leaves a page move.
    if (auto& drag = tab.organize.drag) {
      if (pointer.position && !drag->moving) {
        const float dx = (*pointer.position)[0] - drag->origin[0], dy = (*pointer.position)[1] - drag->origin[1];
        drag->moving = dx * dx + dy * dy > kDragDistance * kDragDistance;
      }
      std::optional<std::size_t> slot;
      if (drag->moving && pointer.position) {
        std::vector<DropCell> cells;
        cells.reserve(out.cells.size());
        for (const GridCell& c : out.cells) cells.push_back({c.page, {c.rect.x0, c.rect.y0}, {c.rect.x1, c.rect.y1}});
        slot = nearest_drop_slot(cells, *pointer.position);
        if (slot) {
          const auto it = std::find_if(out.cells.begin(), out.cells.end(), [&](const GridCell& c) { return c.page == *slot; });
          const GridCell& c = it != out.cells.end() ? *it : out.cells.back();
          const float x = it != out.cells.end() ? c.rect.x0 - kColumnGap / 2 : c.rect.x1 + kColumnGap / 2;
          painter.line({x, c.rect.y0 + 10}, {x, c.rect.y1 - 10}, 3, frame.accent);
        }
      }
      if (frame.drag_released || !pointer.down[0]) {
        if (drag->moving && slot) {
          tab.pending_edit = engine::EditOp(engine::ops::MovePages{drag->pages, *slot});
        } else if (!drag->moving && drag->select_on_release) {
          tab.click_select_page(*drag->select_on_release, false, false, false);
        }
        tab.organize.drag.reset();
      }
    }
  });
  tab.organize.grid_offset = shown.offset_y;
}

// ---- the view ----

namespace {

toolkit::PaintRect inset(toolkit::PaintRect r, float by) {
  return {r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by};
}

// The frame's pinch and ctrl-wheel zoom factor.
float frame_zoom_factor(const toolkit::Context& context, const toolkit::PointerState& pointer) {
  float factor = 1;
  for (const toolkit::InputEvent& e : context.input().events) {
    if (e.kind == toolkit::InputEvent::Kind::Zoom && std::isfinite(e.zoom) && e.zoom > 0) factor *= e.zoom;
  }
  if (pointer.ctrl && pointer.wheel_y != 0) {
    WheelEvent e;
    e.unit = WheelUnit::Lines;
    e.dy = pointer.wheel_y;
    e.modifiers = {pointer.alt, pointer.ctrl, pointer.shift, false, pointer.ctrl};
    factor *= wheel_zoom_factor(std::span<const WheelEvent>(&e, 1));
  }
  return factor;
}

}  // namespace

void show_organize_view(toolkit::Context& context, panes::DocTab& tab, engine::Session& session,
                        toolkit::PaintRect area, const OrganizeViewSettings& settings,
                        PageOrganizer& organizer) {
  const std::span<const render::PageInfo> pages = session.pages();
  tab.page_count = pages.size();
  const toolkit::PointerState pointer = toolkit::pointer_state();
  const float ppp = context.window().pixels_per_point > 0 ? context.window().pixels_per_point : 1;

  // 1. Grid zoom from the preference.
  if (settings.grid_zoom_preference != nullptr) {
    tab.grid_scale = grid_zoom_from_preference(tab.grid_scale, *settings.grid_zoom_preference);
  }
  tab.grid_scale = std::isfinite(tab.grid_scale) ? std::clamp(tab.grid_scale, kMinGridZoom, kMaxGridZoom) : 1.0f;
  // 2, 3.
  const bool allowed = may_reorganize(session);
  const std::vector<std::uint64_t> selection = tab.pages_to_act_on();

  OrganizeGridFrame frame;
  frame.tab = &tab;
  frame.pages = pages;
  frame.cell_size = grid_cell_size(tab.grid_scale);
  frame.selection = selection;
  frame.may_reorganize = allowed;
  frame.anchor = std::exchange(tab.organize.anchor, std::nullopt);
  frame.scroll_request = std::exchange(tab.organize.scroll_request, std::nullopt);
  frame.palette = settings.palette;
  frame.accent = settings.accent;
  frame.page_edge_shadows = settings.page_edge_shadows;
  frame.pixels_per_point = ppp;
  frame.now = pointer.time;

  // 4. Toolbar and keys.
  constexpr float kToolbarHeight = 24;
  const PaintRect toolbar{area.x0, area.y0, area.x1, std::min(area.y1, area.y0 + kToolbarHeight + 16)};
  {
    toolkit::Painter painter;
    painter.fill_rect(toolbar, settings.panel);
  }
  organizer.show_toolbar(frame, {toolbar.x0 + 16, toolbar.y0 + 8, toolbar.x1 - 16, toolbar.y1 - 8});
  toolkit::FrameInput& input = context.input();
  if (allowed && !input.widget_has_focus() && !settings.keyboard_busy) {
    OrganizeKeys keys;
    const toolkit::KeyModifiers plain{};
    keys.delete_key = input.consume(plain, toolkit::Key::Delete);
    if (!keys.delete_key) keys.backspace = input.consume(plain, toolkit::Key::Backspace);
    keys.escape = input.consume(plain, toolkit::Key::Escape);
    keys.copy = input.has_event(toolkit::InputEvent::Kind::Copy);
    keys.cut = input.has_event(toolkit::InputEvent::Kind::Cut);
    keys.paste = input.has_event(toolkit::InputEvent::Kind::Paste);
    apply_organize_keys(tab, keys);
  }

  // 5. The grid area and its auto-scroll.
  const PaintRect grid{area.x0, toolbar.y1, area.x1, area.y1};
  tab.organize.grid_rect = {grid.x0, grid.y0, grid.x1, grid.y1};
  const SurfaceRect grid_rect = tab.organize.grid_rect;
  const bool over_grid = pointer.position && contains(grid_rect, *pointer.position) &&
                         toolkit::point_reaches_current_area((*pointer.position)[0], (*pointer.position)[1]);
  if (settings.pointer_free) {
    MiddleButtonInput buttons;
    buttons.pointer = pointer.position;
    if (pointer.pressed[2]) buttons.press = pointer.position;
    buttons.release = pointer.released[2];
    buttons.down = pointer.down[2];
    buttons.focused = context.window().focused;
    buttons.press_on_canvas_layer = over_grid;
    frame.scroll_by = middle_drag_update(tab.middle_scroll, buttons, grid_rect, grid_rect, false);
  } else {
    tab.middle_scroll = {};
  }
  if (tab.organize.drag) frame.drag_released = pointer.released[0];
  // The toolkit's scroll areas shade none of their edges, so there is no
  // edge shading to turn off with the page shadows.
  OrganizeGridOutput out;
  organizer.show_grid(frame, grid, out);

  // 6. Drop slot for files.
  tab.organize.drop_slot.reset();
  if (over_grid && allowed && !tab.organize.drag) {
    std::vector<DropCell> cells;
    cells.reserve(out.cells.size());
    for (const GridCell& c : out.cells) cells.push_back({c.page, {c.rect.x0, c.rect.y0}, {c.rect.x1, c.rect.y1}});
    if (const auto slot = nearest_drop_slot(cells, *pointer.position)) tab.organize.drop_slot = *slot;
  }

  // 7. The file-drop indicator.
  if (settings.files_hovered && allowed) {
    toolkit::Painter painter;
    painter.stroke_rounded_rect(inset(grid, 2), 6, 2, settings.accent);
    if (tab.organize.drop_slot && !out.cells.empty()) {
      const auto it = std::find_if(out.cells.begin(), out.cells.end(),
                                   [&](const GridCell& c) { return c.page == *tab.organize.drop_slot; });
      const GridCell& c = it != out.cells.end() ? *it : out.cells.back();
      const float x = it != out.cells.end() ? c.rect.x0 + 3 : c.rect.x1 - 3;
      painter.line({x, c.rect.y0 + 10}, {x, c.rect.y1 - 10}, 3, settings.accent);
    }
    if (over_grid) {
      const std::array<float, 2> at{(*pointer.position)[0] + 16, (*pointer.position)[1] + 16};
      const Color32 white = Color32::rgb(255, 255, 255);
      painter.fill_circle(at, 9, settings.accent);
      painter.line({at[0] - 4, at[1]}, {at[0] + 4, at[1]}, 1.5f, white);
      painter.line({at[0], at[1] - 4}, {at[0], at[1] + 4}, 1.5f, white);
    }
  }
  if (tab.middle_scroll.marker) {
    toolkit::Painter painter;
    const auto a = *tab.middle_scroll.marker;
    painter.fill_circle(a, 5, settings.palette.weak_text);
    painter.stroke_circle(a, 12, 1.5f, settings.palette.weak_text);
  }

  // 8. Pinch zoom with an anchor.
  GridZoomInput zoom_in;
  zoom_in.zoom = tab.grid_scale;
  zoom_in.factor = frame_zoom_factor(context, pointer);
  zoom_in.pointer_over_grid = over_grid;
  zoom_in.auto_scrolling = tab.middle_scroll.active;
  zoom_in.pending_zoom = std::exchange(tab.pending_grid_scale, std::nullopt);
  zoom_in.pointer = pointer.position;
  zoom_in.cells = out.cells;
  zoom_in.grid_top = grid.y0;
  if (const auto change = grid_zoom_step(zoom_in)) {
    tab.grid_scale = change->zoom;
    tab.organize.anchor = change->anchor;
    if (over_grid && zoom_in.factor != 1.0f) toolkit::consume_wheel();
    context.request_repaint();
  }

  // 9, 10. Grid textures within the thumbnail budget.
  prune_grid_textures(tab, pages, ppp, out.small_images, std::move(out.grid_requests));

  // 11. Opening a page.
  if (out.open_page) open_page_from_grid(tab, *out.open_page);

  if (settings.grid_zoom_preference != nullptr) *settings.grid_zoom_preference = tab.grid_scale;
}

}  // namespace pdfdrell::ui::canvas
