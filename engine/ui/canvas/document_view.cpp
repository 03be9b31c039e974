#include "engine/ui/canvas/document_view.h"

#include "engine/ui/canvas/editing_previews.h"
#include "engine/ui/canvas/editor_background.h"
#include "engine/ui/canvas/move_preview.h"

#include <algorithm>
#include <utility>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/ui/canvas/cache_pump.h"
#include "engine/ui/canvas/area_snapshot.h"
#include "engine/ui/canvas/content_range.h"
#include "engine/ui/canvas/organize.h"
#include "engine/ui/canvas/page_layout.h"
#include "engine/ui/canvas/presenter.h"
#include "engine/ui/canvas/quick_tools.h"
#include "engine/ui/canvas/request_planning.h"
#include "engine/ui/canvas/scroll_area.h"
#include "engine/ui/canvas/wheel_flip.h"
#include "engine/ui/canvas/wheel_reset.h"
#include "engine/ui/canvas/zoom_wheel.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kHandTool = 1;

// The planning's view of a tab's page-image cache.
class CachePlanning final : public PlanningCache {
 public:
  explicit CachePlanning(const PageImageCache& cache) : cache_(cache) {}
  std::optional<std::uint64_t> page_image_key(std::uint64_t page) const override {
    const auto it = cache_.pages.find(page);
    if (it == cache_.pages.end()) return std::nullopt;
    return it->second.key;
  }
  bool has_render_error(std::uint64_t page) const override {
    return cache_.failed_pages.contains(page);
  }
  bool has_any_tile(std::uint64_t page) const override {
    const auto it = cache_.tiles.lower_bound(TileKey{page, 0, 0, 0});
    return it != cache_.tiles.end() && it->first.page == page;
  }
  bool has_text_or_pending(std::uint64_t page) const override {
    if (cache_.page_texts.contains(page) || cache_.text_failed.contains(page)) return true;
    // A text job already on its way.
    return std::any_of(cache_.sent.begin(), cache_.sent.end(), [&](const render::RenderRequest& r) {
      return r.page == page && r.kind == render::RenderKind::Text;
    });
  }
  bool is_slow(std::uint64_t page) const override { return cache_.slow_pages.contains(page); }
  bool any_slow() const override { return !cache_.slow_pages.empty(); }

 private:
  const PageImageCache& cache_;
};

std::vector<WheelEvent> frame_wheel_events(const toolkit::PointerState& p) {
  std::vector<WheelEvent> events;
  if (p.wheel_x == 0 && p.wheel_y == 0) return events;
  WheelEvent e;
  e.unit = WheelUnit::Lines;
  e.dx = p.wheel_x;
  e.dy = p.wheel_y;
  e.phase = WheelPhase::Move;
  e.modifiers = {p.alt, p.ctrl, p.shift, false, p.ctrl};
  events.push_back(e);
  return events;
}

bool inside(const SurfaceRect& r, const std::optional<std::array<float, 2>>& p) {
  return p && (*p)[0] >= r.x0 && (*p)[0] <= r.x1 && (*p)[1] >= r.y0 && (*p)[1] <= r.y1;
}

toolkit::Color32 page_colour(const engine::Session& session) {
  const auto& reading = session.render_options().reading_colors;
  if (!reading) return toolkit::Color32::rgb(255, 255, 255);
  return toolkit::Color32::rgb(reading->background[0], reading->background[1],
                               reading->background[2]);
}

void show_page_view(toolkit::Context& context, panes::DocTab& tab, engine::Session& session,
                    toolkit::PaintRect area, const DocumentViewSettings& settings,
                    std::span<const PageSize> sizes) {
  const toolkit::PointerState pointer = toolkit::pointer_state();
  const double now = pointer.time;
  const float ppp = context.window().pixels_per_point > 0 ? context.window().pixels_per_point : 1;
  const SurfaceRect view{area.x0, area.y0, area.x1, area.y1};

  // View size, fit zoom and the reading position across a zoom change.
  tab.view_width = std::max(area.width() - toolkit::scroll_bar_width(), 1.0f);
  tab.view_height = area.height();
  const float zoom_before = tab.zoom;
  tab.zoom = fit_zoom({tab.zoom_mode, tab.zoom, tab.view_width, tab.view_height, sizes,
                       tab.rotation, tab.page_gaps, tab.two_pages});
  if (std::fabs(tab.zoom - zoom_before) > 0.0001f && tab.page_view_shown && !tab.pending_page_point &&
      !tab.pending_page_reveal && !tab.pending_point_scroll) {
    tab.pending_page_point = reading_position(tab.page_placements, tab.view_rect.y0, tab.current_page,
                                              tab.view_width, tab.focus_point, tab.view_height);
  }

  // The wheel belongs to the canvas while the pointer is over its pages and
  // nothing blocks it.
  const std::vector<WheelEvent> wheel = frame_wheel_events(pointer);
  const bool over_view = inside(view, pointer.position) &&
                         toolkit::point_reaches_current_area((*pointer.position)[0], (*pointer.position)[1]);
  const bool owns_wheel = !settings.blocked && over_view;
  const float zoom_factor = owns_wheel ? wheel_zoom_factor(wheel) : 1.0f;
  if (zoom_factor != 1.0f && std::isfinite(zoom_factor) && zoom_factor > 0) {
    const auto at = pointer.position.value_or(
        std::array<float, 2>{(view.x0 + view.x1) / 2, (view.y0 + view.y1) / 2});
    tab.zoom_at_point(tab.zoom * zoom_factor, at[0], at[1]);
  } else if (!tab.pending_point_scroll) {
    tab.focus_point.reset();
  }

  // Panning with the middle button held.
  std::array<float, 2> middle{0, 0};
  if (!settings.blocked) {
    MiddleButtonInput buttons;
    buttons.pointer = pointer.position;
    if (pointer.pressed[2]) buttons.press = pointer.position;
    buttons.release = pointer.released[2];
    buttons.down = pointer.down[2];
    buttons.focused = context.window().focused;
    buttons.widget_dragged = toolkit::item_dragged(tab.canvas_id);
    buttons.press_on_canvas_layer = over_view;
    middle = middle_drag_update(tab.middle_scroll, buttons, view, view, false);
  } else {
    tab.middle_scroll = {};
  }

  LayoutInput layout_in;
  layout_in.pages = sizes;
  layout_in.zoom = tab.zoom;
  layout_in.rotation = tab.rotation;
  layout_in.two_page = tab.two_pages;
  layout_in.continuous = tab.continuous;
  layout_in.cover_page = tab.cover_page;
  layout_in.page_gaps = tab.page_gaps;
  layout_in.current_page = tab.current_page;
  layout_in.view_width = tab.view_width;
  layout_in.pixels_per_point = ppp;
  const PageLayout layout = layout_pages(layout_in);
  const std::vector<std::uint64_t> spread =
      current_spread_pages(tab.two_pages, tab.cover_page, tab.current_page, sizes.size());

  // Wheel steps with acceleration and glide; a turn the canvas used
  // scrolls nothing else in this pass.
  const bool any_press = std::any_of(pointer.pressed.begin(), pointer.pressed.end(), [](bool b) { return b; }) ||
                         pointer.any_key_pressed;
  if (tab.last_drawn_pass && *tab.last_drawn_pass + 1 < context.pass_number()) {
    tab.wheel_smoothing = {};
    tab.notch_x = {};
    tab.notch_y = {};
  }
  if (any_press || zoom_factor != 1.0f || middle[0] != 0 || middle[1] != 0) {
    tab.wheel_smoothing = {};
    tab.notch_x = {};
    tab.notch_y = {};
  }
  const bool first_run_this_pass = tab.last_drawn_pass != context.pass_number();
  tab.last_drawn_pass = context.pass_number();
  WheelOutput wheel_out;
  bool vertical_paging = false;
  if (owns_wheel && first_run_this_pass && !tab.continuous && !spread.empty()) {
    // One spread at a time: the wheel turns pages, at once while the spread
    // fits the view, else only from the edge the wheel turns towards.
    float top = layout.pages[spread.front()].y0, bottom = layout.pages[spread.front()].y1;
    for (const std::uint64_t p : spread) {
      top = std::min(top, layout.pages[p].y0);
      bottom = std::max(bottom, layout.pages[p].y1);
    }
    const bool fits = bottom - top <= tab.view_height + 0.5f / ppp;
    vertical_paging = fits;
    for (const WheelEvent& e : wheel) {
      const bool modified = e.modifiers.ctrl || e.modifiers.shift || e.modifiers.command;
      const float dy = modified ? 0.0f : e.dy;
      if (dy == 0) continue;
      bool at_edge = fits;
      if (!fits) {
        const bool edge_known = tab.edge_state && tab.edge_state->edge_page == tab.current_page &&
                                !tab.pending_page_reveal && !tab.pending_point_scroll;
        at_edge = edge_known && (dy < 0 ? tab.edge_state->at_bottom : tab.edge_state->at_top);
      }
      const std::uint8_t turn = detect_wheel_page_flip(tab.page_flip, e.unit, dy, e.phase, now, at_edge, !at_edge);
      if (turn == kFlipNone) continue;
      const std::uint64_t before = tab.current_page;
      tab.step_page(turn == kFlipNext);
      if (tab.current_page != before && turn == kFlipPrevious && !fits) {
        tab.pending_page_reveal = PageReveal{tab.current_page, 1.0f, PageReveal::Horizontal::None};
      }
      tab.edge_state.reset();
    }
  }
  if (owns_wheel && first_run_this_pass) {
    WheelInput wheel_in;
    wheel_in.vertical_paging = vertical_paging;
    wheel_in.events = wheel;
    wheel_in.now = now;
    wheel_in.frame_time = pointer.frame_time;
    wheel_in.window_height = context.window().height;
    wheel_in.animations = settings.animations;
    wheel_out = wheel_step(tab.wheel_smoothing, tab.notch_x, tab.notch_y, wheel_in);
    if (wheel_out.moved) {
      toolkit::consume_wheel();
      arm_wheel_reset(context);
    }
    if (wheel_out.wants_repaint) context.request_repaint();
  } else if (!owns_wheel) {
    tab.wheel_smoothing = {};
  }

  // Touchpad momentum, the search forgetting its position, and the
  // vertical range of the content.
  MomentumState momentum;
  for (const MotionSample& s : tab.motion_samples.samples) momentum.scroll_samples.push_back({s.time, s.dx, s.dy});
  momentum.momentum_velocity = tab.momentum_velocity;
  momentum.momentum_time = tab.momentum_time;
  momentum.momentum_stalls = tab.momentum_stalls;
  MomentumFrame mframe;
  mframe.wheel_events = wheel;
  mframe.now = now;
  mframe.gate = {settings.animations, !settings.blocked, false, vertical_paging};
  mframe.pointer_over_pages = over_view;
  mframe.any_press = any_press;
  mframe.zoom_factor = zoom_factor;
  mframe.middle_scroll = middle;
  const MomentumStep glide = run_momentum(momentum, mframe);
  if (glide.wants_repaint) context.request_repaint();
  const bool user_moved = wheel_out.moved || glide.step[0] != 0 || glide.step[1] != 0 ||
                          middle[0] != 0 || middle[1] != 0;
  if (user_moved && tab.find) tab.find->forget_position();
  const ContentRange range =
      vertical_content_range(layout.pages, tab.continuous, spread, tab.view_height, ppp);

  // Where the scroll area goes this frame.
  const std::array<float, 2> max_offset{std::max(0.0f, layout.content_width - tab.view_width),
                                        std::max(0.0f, range.extent - tab.view_height)};
  ScrollTargetInput targets_in;
  targets_in.pages = layout.pages;
  targets_in.content_start = range.start;
  targets_in.max_offset = max_offset;
  targets_in.view_size = {tab.view_width, tab.view_height};
  targets_in.last_offset = tab.last_scroll_offset;
  targets_in.first_display = !tab.page_view_shown;
  if (settings.tool == kHandTool && toolkit::item_dragged(tab.canvas_id) &&
      (pointer.delta[0] != 0 || pointer.delta[1] != 0)) {
    targets_in.hand_drag = pointer.delta;
    if (tab.find) tab.find->forget_position();
  }
  targets_in.pending_scroll_offset = std::exchange(tab.pending_scroll_offset, std::nullopt);
  targets_in.page_point = std::exchange(tab.pending_page_point, std::nullopt);
  targets_in.reveal = std::exchange(tab.pending_page_reveal, std::nullopt);
  targets_in.point_scroll = std::exchange(tab.pending_point_scroll, std::nullopt);
  targets_in.spread = spread;
  targets_in.page_gaps = tab.page_gaps;
  ScrollTargets targets = scroll_targets(targets_in);
  tab.page_view_shown = true;
  // Wheel and glide move an axis that nothing else places.
  const std::array<float, 2> moved_by{
      wheel_out.step[0] + wheel_out.precise[0] + glide.step[0] + middle[0],
      wheel_out.step[1] + wheel_out.precise[1] + glide.step[1] + middle[1]};
  const auto apply_move = [&](std::optional<float>& target, int axis) {
    if (moved_by[axis] == 0 || target) return;
    target = std::clamp(tab.last_scroll_offset[axis] - moved_by[axis], 0.0f, max_offset[axis]);
  };
  apply_move(targets.x, 0);
  apply_move(targets.y, 1);

  RenderScaleState scale_state{tab.render_scale_key, tab.last_render_scale, tab.zoom_settle_until};
  const FrameScale frame_scale = set_frame_render_scale(scale_state, tab.zoom, ppp, now);
  tab.render_scale_key = scale_state.render_scale_key;
  tab.last_render_scale = scale_state.last_render_scale;
  tab.zoom_settle_until = scale_state.zoom_settle_until;
  if (frame_scale.changed) context.request_repaint_after(380ms);

  // The candidates: every page in continuous layout, else the spread.
  std::vector<std::uint64_t> candidates;
  if (tab.continuous) {
    candidates.resize(layout.pages.size());
    for (std::uint64_t i = 0; i < candidates.size(); ++i) candidates[i] = i;
  } else {
    candidates = spread;
  }

  std::vector<AddedItemView> added_items;
  if (settings.editors != nullptr) {
    prepare_editor_background(context, tab, session, frame_scale.scale);
    added_items = prepare_move_preview(context, tab, session, frame_scale.scale, settings.editors->content_editing,
                                       settings.editors->page_input.editor_services());
  }

  toolkit::WindowMeshPainter meshes;
  CanvasViewParams params;
  params.tool = settings.tool;
  params.context = gather_canvas_context(session, settings.tool, settings.tool_sub_kind, settings.form_editing);
  params.content_width = layout.content_width;
  params.content_height = range.extent;
  params.top_inset = range.start;
  params.candidates = candidates;
  params.layout = layout.pages;
  params.sizes = sizes;
  params.viewport_top = view.y0;
  params.viewport_bottom = view.y1;
  params.hand_dragging = settings.tool == kHandTool;
  params.pointer_free = !settings.blocked;
  params.pixels_per_point = ppp;
  params.render_scale = frame_scale.scale;
  params.scale_key = frame_scale.key;
  params.page_colour = page_colour(session);
  params.palette = settings.palette;
  params.page_edge_shadows = settings.page_edge_shadows;
  const std::uint32_t max_side = context.max_texture_side();
  params.limits.max_side = max_side > 0 ? static_cast<float>(max_side) : 4096.0f;
  params.now = now;
  params.meshes = &meshes;
  params.formula_hint_wanted = settings.formula_hint_wanted;
  params.document_revision = session.revision();
  params.hint_colours = settings.hint_colours;
  params.page_infos = session.pages();

  CanvasOutcome outcome;
  toolkit::ScrollAreaOptions options;
  const std::string id = "page-view-" + std::to_string(tab.document_id);
  options.id = id;
  options.rect = area;
  options.content_width = layout.content_width;
  options.content_height = range.extent;
  options.offset_x = targets.x;
  options.offset_y = targets.y;
  const toolkit::ScrollAreaOutput shown = toolkit::show_scroll_area(
      options, [&](const toolkit::ScrollViewport& viewport) {
        outcome = canvas_presenter(viewport, tab, params);
        if (settings.editors != nullptr) {
          for (const PlacedPage& placed : tab.page_placements) {
            if (placed.page >= session.page_count()) continue;
            const render::PageInfo& info = session.pages()[placed.page];
            paint_editing_previews(meshes, tab, placed, info.crop_box, info.height, outcome.latest_pointer);
          }
        }
      });
  if (outcome.quick_action) (void)carry_out_quick_action(tab, *outcome.quick_action);

  PageViewReadback readback;
  readback.offset = {std::clamp(shown.offset_x, 0.0f, std::max(shown.max_offset_x, 0.0f)),
                     std::clamp(shown.offset_y, 0.0f, std::max(shown.max_offset_y, 0.0f))};
  readback.max_offset = {shown.max_offset_x, shown.max_offset_y};
  readback.view_size = {shown.inner.width(), shown.inner.height()};
  readback.view_left = shown.inner.x0;
  readback.view_right = shown.inner.x1;
  readback.drawn_extent_x = outcome.drawn_extent_x;
  readback.candidates = candidates;
  readback.now = now;
  readback.scroll_widget_used = shown.scroll_bar_used;
  const PageViewAfter after = after_page_view(tab, readback);
  if (after.forget_search && tab.find) tab.find->forget_position();
  if (after.moved) context.request_repaint_after(280ms);
  std::array<float, 2> glide_step = glide.step;
  momentum_stall_check(momentum, glide_step, after.distance);
  tab.momentum_velocity = momentum.momentum_velocity;
  tab.momentum_time = momentum.momentum_time;
  tab.momentum_stalls = momentum.momentum_stalls;
  tab.motion_samples.samples.clear();
  for (const ScrollSample& s : momentum.scroll_samples) tab.motion_samples.samples.push_back({s.time, s.dx, s.dy});
  tab.view_rect = {shown.inner.x0, shown.inner.y0, shown.inner.x1, shown.inner.y1};
  if (settings.editors != nullptr) {
    if (outcome.latest_pointer) tab.last_canvas_pointer = outcome.latest_pointer;
    tab.added_text_took_pointer =
        canvas_page_input(context, tab, settings.editors->page_input, !settings.blocked, settings.editors->tip);
  }
  if (outcome.edge_scroll != 0) {
    tab.pending_scroll_offset = std::array<float, 2>{readback.offset[0], readback.offset[1] - outcome.edge_scroll};
    context.request_repaint();
  }

  // The render requests of the frame.
  PlanInput plan;
  plan.wishes = outcome.wanted_images;
  plan.visible_pages = outcome.visible_pages;
  plan.candidates = candidates;
  plan.pages = sizes;
  plan.current_page = tab.current_page;
  plan.continuous = tab.continuous;
  plan.two_page = tab.two_pages;
  plan.cover_page = tab.cover_page;
  plan.scroll_direction = tab.scroll_direction;
  plan.scale = frame_scale.scale;
  plan.key = frame_scale.key;
  plan.limits = params.limits;
  plan.now = now;
  plan.zoom_settle_until = tab.zoom_settle_until;
  plan.scroll_settle_until = tab.scroll_settle_until;
  plan.hand_tool = settings.tool == kHandTool;
  plan.search_active = tab.find && tab.find->active();
  PageImageCache& cache = tab.image_cache;
  const CachePlanning planning(cache);
  const std::vector<WantedImage> ordered = order_wishes(plan, planning);
  std::vector<TileEntry> tiles;
  tiles.reserve(cache.tiles.size());
  for (const auto& [key, texture] : cache.tiles) {
    tiles.push_back({key.page, key.key, key.x, key.y, texture.width(), texture.height()});
  }
  for (const TileEntry& t : tiles_to_remove(tiles, ordered, outcome.visible_pages, tab.current_page,
                                            frame_scale.scale, frame_scale.key)) {
    cache.tiles.erase(TileKey{t.page, t.key, t.x, t.y});
  }
  cache.frame_render_requests = build_render_requests(plan, ordered, planning);
  cache.visible_pages = std::set<std::uint64_t>(outcome.visible_pages.begin(), outcome.visible_pages.end());
}

}  // namespace

DocumentViewResult show_document_view(toolkit::Context& context, panes::DocTab& tab, engine::Session* session,
                                      toolkit::PaintRect area, const DocumentViewSettings& settings) {
  DocumentViewResult result;
  // A close asked for in the last frame goes before anything is drawn.
  if (std::exchange(tab.close_requested, false)) {
    result.close_tab = true;
    return result;
  }
  if (session == nullptr) return result;
  std::vector<PageSize> sizes;
  sizes.reserve(session->pages().size());
  for (const render::PageInfo& info : session->pages()) sizes.push_back({info.width, info.height});
  tab.page_count = sizes.size();
  const std::string id = "document-view-" + std::to_string(tab.document_id);
  toolkit::show_area(id, area, [&] {
    if (sizes.empty()) {
      tab.middle_scroll = {};
      toolkit::Painter painter;
      painter.text((area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2 - 7, kNoPagesText, 14,
                   settings.palette.weak_text, 0, toolkit::TextAlign::Centre);
      return;
    }
    // The banners, then the pages below them. Pages the renderer could not
    // read whole stay heavy for the tab's life.
    tab.heavy_pages.insert(tab.image_cache.cut_pages.begin(), tab.image_cache.cut_pages.end());
    static const UnavailableDocumentStatus nothing_known;
    BannerFacts facts = read_banner_facts(
        *session, settings.document_status ? *settings.document_status : nothing_known);
    facts.show_secured_notice = settings.show_secured_notice;
    facts.flatten_fill_rado = settings.flatten_fill_rado;
    facts.signature_added = std::find(settings.signature_added_documents.begin(),
                                      settings.signature_added_documents.end(),
                                      tab.document_id) != settings.signature_added_documents.end();
    const BannersShown banners = show_status_banners(tab, facts, area, settings.banner_colours);
    result.banner_request = banners.request;
    toolkit::PaintRect pages_area = area;
    pages_area.y0 = std::min(area.y0 + banners.height, area.y1 - 1);
    if (tab.organize_view_shown) {
      // The grid takes the view below the banners for the frame.
      OrganizeViewSettings organize;
      organize.keyboard_busy = settings.keyboard_busy;
      organize.pointer_free = !settings.blocked;
      organize.files_hovered = settings.files_hovered;
      organize.palette = settings.palette;
      organize.panel = settings.panel;
      organize.accent = settings.accent;
      organize.page_edge_shadows = settings.page_edge_shadows;
      organize.grid_zoom_preference = settings.grid_zoom_preference;
      BasicPageOrganizer basic;
      show_organize_view(context, tab, *session, pages_area, organize,
                         settings.organizer != nullptr ? *settings.organizer : basic);
      return;
    }
    // Grid textures belong to the organize view's visible cards.
    if (!tab.image_cache.grid_images.empty()) tab.image_cache.grid_images.clear();
    show_page_view(context, tab, *session, pages_area, settings, sizes);
    // The rectangle a snapshot or marquee drag left, and the snapshot
    // area's menu.
    handle_finished_drag(tab, settings.tool, settings.snapshot_host);
    if (settings.snapshot_host != nullptr) handle_snapshot_area_request(tab, *settings.snapshot_host);
  });
  return result;
}

std::optional<std::string> tab_title(std::span<const panes::DocTab> tabs, std::size_t index,
                                     const engine::Engine& engine) {
  if (index >= tabs.size()) return std::nullopt;
  const engine::Session* session = engine.find(tabs[index].document_id);
  if (session == nullptr) return std::nullopt;
  return session->display_title();
}

DocumentViewResult draw_document_canvas(toolkit::Context& context, engine::Engine& engine,
                                        std::span<panes::DocTab> tabs, std::optional<std::size_t> active_tab,
                                        toolkit::PaintRect area, const DocumentViewSettings& settings,
                                        std::optional<CopyJob>* copy_job, bool clipboard_command_pending) {
  // The pump runs once, before any view is drawn: it takes what the views
  // asked for in the last frame and files what the workers finished.
  std::vector<PoolWorkers> workers;
  workers.reserve(engine.sessions().size());
  PumpFrame frame;
  frame.tabs = tabs;
  frame.active_tab = active_tab;
  frame.copy_job = copy_job;
  frame.clipboard_command_pending = clipboard_command_pending;
  for (const auto& session : engine.sessions()) {
    if (session == nullptr || session->render_pool() == nullptr) continue;
    workers.emplace_back(*session->render_pool());
    frame.documents.push_back({session->id(), &workers.back(), session->pages()});
  }
  pump_page_cache(frame, context);
  forget_snapshot_areas(tabs, settings.tool);

  DocumentViewResult result;
  if (active_tab && *active_tab < tabs.size()) {
    panes::DocTab& tab = tabs[*active_tab];
    result = show_document_view(context, tab, engine.find(tab.document_id), area, settings);
  }
  result.copied_text = std::move(frame.copy_text);
  return result;
}

}  // namespace pdfdrell::ui::canvas
