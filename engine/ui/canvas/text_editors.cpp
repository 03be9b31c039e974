#include "engine/ui/canvas/text_editors.h"

#include <algorithm>
#include <cmath>

#include <cstdio>

#include "engine/base/utf8.h"
#include "engine/fonts/win_ansi.h"
#include "engine/ui/canvas/detail/editors.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/overlays.h"
#include "engine/ui/toolkit/regions.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(toolkit::Color32 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

bool inside(const SurfaceRect& r, const std::array<float, 2>& p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

std::size_t count_lines(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace

float line_editor_scale(float screen_width, float page_width) {
  const float scale = screen_width / std::max(page_width, 0.01f);
  return std::isfinite(scale) && scale > 0.01f ? scale : 0.01f;
}

float line_editor_font_pixels(float scale, double size, std::span<const double> run_sizes) {
  float pixels = std::clamp(static_cast<float>(scale * size), 1.0f, 300.0f);
  if (!std::isfinite(pixels)) pixels = 1;
  if (!run_sizes.empty()) {
    const double smallest = *std::min_element(run_sizes.begin(), run_sizes.end());
    float cap = std::clamp(static_cast<float>(scale * smallest * 0.5), 1.0f, 300.0f);
    if (!std::isfinite(cap)) cap = 1;
    pixels = std::min(pixels, cap);
  }
  return pixels;
}

toolkit::Color32 editor_text_colour(const std::array<double, 3>& colour) {
  const auto channel = [](double c) {
    const double v = std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0;
    return static_cast<std::uint8_t>(std::clamp(std::round(v * 255), 0.0, 255.0));
  };
  return toolkit::Color32::rgb(channel(colour[0]), channel(colour[1]), channel(colour[2]));
}

double contrast_ratio(toolkit::Color32 a, toolkit::Color32 b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

toolkit::Color32 editor_backdrop(toolkit::Color32 text) {
  const toolkit::Color32 white = toolkit::Color32::rgb(255, 255, 255);
  const toolkit::Color32 grey = toolkit::Color32::rgb(38, 38, 38);
  return contrast_ratio(text, white) >= contrast_ratio(text, grey) ? white : grey;
}

float line_editor_width(bool unchanged_or_fixed, float block_width, float measured, float font_pixels,
                        float room_to_page_edge) {
  if (unchanged_or_fixed) return std::max(block_width, 1.0f);
  const float room = std::max(room_to_page_edge, block_width);
  return std::min(room, std::max(measured, 0.4f * font_pixels));
}

float fill_text_font_pixels(double font_size, float scale) {
  const float pixels = static_cast<float>(font_size) * scale;
  return std::isfinite(pixels) ? std::max(pixels, 8.0f) : 8.0f;
}

float fill_text_box_width(float text_width, float scale, double font_size) {
  const float width = std::max(text_width + 8 + 1, static_cast<float>(scale * font_size * 8 * 0.6));
  return std::isfinite(width) ? std::clamp(width, 60.0f, 600.0f) : 60.0f;
}

std::optional<std::array<float, 2>> fill_text_position(const PlacedPage& placed,
                                                       std::span<const render::PageInfo> pages,
                                                       engine::OpPoint point) {
  if (placed.page >= pages.size()) return std::nullopt;
  const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  const SurfaceRect r = map_page_rect(placed.placement, pages, placed.page, x, y, x, y);
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0)) return std::nullopt;
  return std::array<float, 2>{r.x0, r.y0};
}

BorderOutline fill_text_border(BorderShape shape, const SurfaceRect& box, float stroke, float scale,
                               double text_width_points, double font_size, double border_width) {
  BorderOutline outline;
  if (shape == BorderShape::Circle) {
    const double b = std::max(border_width, 0.0);
    const double width = text_width_points + 8 + 2 * b;
    const double height = 1.2 * font_size + 6 + 2 * b;
    const double diagonal = std::hypot(text_width_points, 1.2 * font_size);
    const double radius = std::max({b + 1 + diagonal / 2, width / 2, height / 2});
    outline.centre = {box.x0 + static_cast<float>((width / 2 - b) * scale),
                      box.y0 + static_cast<float>((height / 2 - b) * scale)};
    outline.radius_x = outline.radius_y = static_cast<float>(radius * scale);
    return outline;
  }
  // An ellipse around the box grown by the stroke, drawn half a stroke inside.
  const float half_w = box.width() / 2 + stroke, half_h = box.height() / 2 + stroke;
  outline.centre = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  outline.radius_x = std::sqrt(2.0f) * half_w + stroke + 1;
  outline.radius_y = std::sqrt(2.0f) * half_h + stroke + 1;
  return outline;
}

double added_text_right_edge(double left, double page_right, double text_width, double min_width,
                             double current_width) {
  const double needed = std::max(text_width, min_width) + 2;
  const double room = std::max(page_right - left, 1.0);
  return left + std::min(room, std::max(needed, current_width));
}

float alignment_anchor(std::uint8_t box_alignment, std::span<const std::uint8_t> line_alignments,
                       std::size_t line_count) {
  const auto effective = [&](std::size_t line) {
    if (line >= line_alignments.size() || line_alignments[line] == 3) return box_alignment;
    return line_alignments[line];
  };
  const std::uint8_t first = effective(0);
  for (std::size_t line = 1; line < std::max<std::size_t>(line_count, 1); ++line) {
    if (effective(line) != first) return 0;
  }
  return first == 1 ? 0.5f : first == 2 ? 1.0f : 0.0f;
}

namespace detail {

void show_text_line_editor(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                           bool pointer_over_viewport) {
  panes::TextLineEditor& editor = *tab.text_line_editor;
  const PlacedPage* placed = visible_page(tab, editor.page);
  if (placed == nullptr || editor.page >= page_context.pages.size()) return;
  const auto& b = editor.block;
  const SurfaceRect rect = map_page_rect(placed->placement, page_context.pages, editor.page, b[0], b[1], b[2], b[3]);
  editor.screen_rect = rect;
  const float scale = line_editor_scale(rect.width(), std::fabs(b[2] - b[0]));
  const float pixels = line_editor_font_pixels(scale, editor.style.size, editor.run_sizes);
  editor.font_pixels = pixels;
  const toolkit::Color32 colour = editor_text_colour(editor.style.colour);
  const bool unchanged = editor.unchanged();
  const bool fixed = unchanged || editor.text.find('\n') != std::string::npos || !editor.may_grow;
  const auto [measured, measured_h] = toolkit::Painter::text_size(editor.text, pixels);
  const float room = placed->placement.rect.x1 - rect.x0 - 36 * scale;
  const float width = line_editor_width(fixed, rect.width(), measured, pixels, room);
  editor.screen_width = width;
  const auto [laid_w, laid_h] = toolkit::Painter::text_size(editor.text, pixels, width);
  editor.overflow = !unchanged && (laid_w > rect.width() + 1.5f || laid_h > rect.height() + 1.5f);

  // No backdrop while the page behind shows without the edited text.
  std::optional<toolkit::Color32> backdrop = editor_backdrop(colour);
  const auto& target = tab.editor_background.target;
  if (target && target->kind == EditTargetKind::Paragraph && target->page == editor.page &&
      target->index == editor.paragraph && tab.editor_background.texture &&
      !(!editor.run_sizes.empty() && editor.may_grow)) {
    backdrop.reset();
  }

  const SurfaceRect text_rect{rect.x0, rect.y0, rect.x0 + std::max(width, 1.0f),
                              rect.y0 + std::max(std::max(laid_h, rect.height()), 1.0f)};
  const SurfaceRect frame{text_rect.x0 - 2, text_rect.y0 - 2, text_rect.x1 + 2, text_rect.y1 + 2};
  const toolkit::PointerState pointer = toolkit::pointer_state();
  if (unchanged && pointer_over_viewport && pointer.position) {
    const SurfaceRect near{frame.x0 - 10, frame.y0 - 10, frame.x1 + 10, frame.y1 + 10};
    if (inside(near, *pointer.position) && !inside(frame, *pointer.position)) {
      toolkit::set_pointer_shape(toolkit::PointerShape::Move);
    }
  }

  bool commit = false, cancel = false;
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id("edit-text-line", tab.uid);
  options.id = id;
  options.x = rect.x0;
  options.y = rect.y0;
  options.keep_inside = paint_rect(tab.view_rect);
  toolkit::show_floating_area(options, [&] {
    toolkit::Painter painter;
    painter.stroke_rect(paint_rect(frame), 1.5f, toolkit::Color32::rgb(20, 115, 230));
    toolkit::TextFieldOptions field;
    const std::string field_id = overlay_id("edit-text-line-input", tab.uid);
    field.id = field_id;
    field.width = std::max(width, 1.0f);
    field.rows = static_cast<int>(count_lines(editor.text));
    field.text_size = pixels;
    field.text_colour = colour;
    field.background = backdrop;
    field.request_focus = std::exchange(editor.focus_request, false);
    const toolkit::TextFieldResponse typed = toolkit::text_field(field, editor.text);
    toolkit::FrameInput& input = context.input();
    if (input.consume({}, toolkit::Key::Escape)) cancel = true;
    else if (typed.lost_focus) commit = true;
  });
  if (cancel) {
    const panes::TextLineEditor left = std::move(*std::exchange(tab.text_line_editor, std::nullopt));
    tab.reselect_object = std::pair{left.page, left.object_id};
    return;
  }
  if (!commit) return;
  panes::TextLineEditor committed = std::move(*std::exchange(tab.text_line_editor, std::nullopt));
  tab.last_text_edit = committed;
  if (auto op = page_context.editor_services().build_content_edit_op(committed)) tab.pending_edit = std::move(*op);
}

void show_fill_rado_text(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context) {
  FillRadoText& state = *tab.fill_rado_text;
  const PlacedPage* placed = visible_page(tab, state.page);
  if (placed == nullptr) return;
  const auto position = fill_text_position(*placed, page_context.pages, state.point);
  if (!position) return;
  const float scale = std::max(page_scale(*placed, page_context.pages), 0.0f);
  const float pixels = fill_text_font_pixels(state.font_size, scale);
  const float text_width = toolkit::Painter::text_size(state.text, pixels).first;
  const float width = fill_text_box_width(text_width, scale, state.font_size);
  bool cancel = false, post = false;
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id("fill-text", tab.uid);
  options.id = id;
  options.x = (*position)[0];
  options.y = (*position)[1];
  options.keep_inside = paint_rect(tab.view_rect);
  toolkit::show_floating_area(options, [&] {
    toolkit::TextFieldOptions field;
    const std::string field_id = overlay_id("fill-text-input", tab.uid);
    field.id = field_id;
    field.width = width;
    field.text_size = pixels;
    field.hint = i18n::tr("Type text");
    field.text_colour = editor_text_colour(state.colour);
    field.request_focus = std::exchange(state.focus_request, false);
    const toolkit::TextFieldResponse typed = toolkit::text_field(field, state.text);
    toolkit::item_hover_text(i18n::tr("Text to place"));
    if (state.border_width > 0) {
      const float stroke = std::max(static_cast<float>(scale * state.border_width), 1.0f);
      const toolkit::Color32 border =
          state.border_colour ? editor_text_colour(*state.border_colour) : toolkit::Color32::rgb(0, 0, 0);
      toolkit::Painter painter;
      if (state.border_shape == BorderShape::Rectangle) {
        painter.stroke_rect(typed.rect, stroke, border);
      } else {
        const SurfaceRect box{typed.rect.x0, typed.rect.y0, typed.rect.x1, typed.rect.y1};
        const double text_points = fonts::helvetica_text_width(state.text, state.font_size);
        const BorderOutline o = fill_text_border(state.border_shape, box, stroke, scale, text_points,
                                                 state.font_size, state.border_width);
        constexpr int kSegments = 64;
        for (int i = 0; i < kSegments; ++i) {
          const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
          const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
          painter.line({o.centre[0] + o.radius_x * std::cos(a0), o.centre[1] + o.radius_y * std::sin(a0)},
                       {o.centre[0] + o.radius_x * std::cos(a1), o.centre[1] + o.radius_y * std::sin(a1)}, stroke,
                       border);
        }
      }
    }
    if (!page_context.keyboard_taken && context.input().consume({}, toolkit::Key::Escape)) cancel = true;
    else if (typed.lost_focus) post = true;
  });
  if (cancel) {
    tab.fill_rado_text.reset();
    return;
  }
  if (!post) return;
  const FillRadoText posted = std::move(*std::exchange(tab.fill_rado_text, std::nullopt));
  const bool blank = std::all_of(posted.text.begin(), posted.text.end(),
                                 [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  if (blank) return;
  const int rotation = posted.page < page_context.pages.size() ? page_context.pages[posted.page].rotation : 0;
  if (auto op = page_context.editor_services().place_fill_rado_text(posted.page, posted, posted.text, rotation)) {
    tab.pending_edit = std::move(*op);
  }
}

bool show_added_text_editor(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context) {
  panes::AddedTextEditor& editor = *tab.added_text_editor;
  const PlacedPage* placed = visible_page(tab, editor.page);
  if (placed == nullptr || editor.page >= page_context.pages.size()) return false;
  const float scale = std::max(page_scale(*placed, page_context.pages), 0.0001f);
  const float pixels = std::clamp(static_cast<float>(scale * editor.style.size), 1.0f, 300.0f);
  EditorServices& services = page_context.editor_services();

  // The box grows with the text, recomputed only when what it depends on changed.
  const render::PageInfo& page = page_context.pages[editor.page];
  const bool same = editor.box_cache && editor.box_cache->text == editor.text &&
                    editor.box_cache->size == editor.style.size && editor.box_cache->typeface == editor.style.typeface &&
                    editor.box_cache->bold == editor.style.bold && editor.box_cache->page_width == page.width &&
                    editor.box_cache->scale == scale;
  if (!same) {
    if (editor.is_new || editor.text != editor.original) {
      const double text_width = toolkit::Painter::text_size(editor.text, pixels).first / scale;
      const double right = added_text_right_edge(editor.box.x0, page.crop_box[2], text_width,
                                                 services.added_item_min_width(editor),
                                                 editor.box.x1 - editor.box.x0);
      editor.box = services.resize_added_item_box(editor, editor.box, right - editor.box.x0);
    }
    editor.box_cache = panes::AddedTextEditor::BoxCache{editor.text, editor.style.size, editor.style.typeface,
                                                        editor.style.bold, page.width, scale, editor.box};
  }
  const SurfaceRect box = map_page_rect(placed->placement, page_context.pages, editor.page,
                                        static_cast<float>(editor.box.x0), static_cast<float>(editor.box.y0),
                                        static_cast<float>(editor.box.x1), static_cast<float>(editor.box.y1));
  const float width = std::max(box.width(), 60.0f);
  const float anchor = alignment_anchor(editor.alignment, editor.line_alignments, count_lines(editor.text));
  const float left = box.x0 - anchor * (width - box.width());

  bool finish = false, commit = false;
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id("added-text", tab.uid);
  options.id = id;
  options.x = left;
  options.y = box.y0;
  options.keep_inside = paint_rect(tab.view_rect);
  toolkit::show_floating_area(options, [&] {
    toolkit::TextFieldOptions field;
    const std::string field_id = overlay_id("added-text-input", tab.uid);
    field.id = field_id;
    field.width = width;
    field.rows = static_cast<int>(count_lines(editor.text));
    field.text_size = pixels;
    field.text_colour = editor_text_colour(editor.style.colour);
    field.request_focus = std::exchange(editor.focus_request, false);
    const toolkit::TextFieldResponse typed = toolkit::text_field(field, editor.text);
    if (context.input().consume({}, toolkit::Key::Escape)) finish = true;
    else if (typed.lost_focus) commit = true;
    if (const auto bad = services.sync_added_text_item(editor)) {
      std::string c;
      append_utf8(c, *bad);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*bad));
      const std::string message = i18n::fill_placeholders(
          i18n::tr("The PDF text fonts can't draw \xE2\x80\x9C{c}\xE2\x80\x9D ({code}). Choose supported text."),
          {{"c", c}, {"code", code}});
      toolkit::label(message, toolkit::Color32::rgb(215, 55, 63));
    }
  });
  if (finish) {
    tab.added_text_editor.reset();
    return false;
  }
  if (!commit) return false;
  const panes::AddedTextEditor committed = std::move(*std::exchange(tab.added_text_editor, std::nullopt));
  if (auto op = services.pending_text_edit_op(committed)) tab.pending_edit = std::move(*op);
  // The click that moved the focus away must not start a new box.
  return toolkit::pointer_state().pressed[0];
}

}  // namespace detail
}  // namespace pdfdrell::ui::canvas
