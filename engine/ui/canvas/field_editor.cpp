#include "engine/ui/canvas/field_editor.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/ui/canvas/detail/editors.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/overlays.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {
namespace {

bool finite_rect(const engine::OpRect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

bool takes_part(const FieldView& field) {
  return !field.has(kFieldReadOnly) && field.kind != FieldKind::PushButton && field.kind != FieldKind::Signature;
}

bool widget_fillable(const WidgetView& w, std::span<const render::PageInfo> pages) {
  if (!w.page || *w.page >= pages.size() || w.hidden || w.locked) return false;
  const engine::OpRect& r = w.rect;
  if (!finite_rect(r) || !(r.x0 < r.x1) || !(r.y0 < r.y1)) return false;
  const auto& box = pages[*w.page].crop_box;
  return r.x0 < box[2] && r.y0 < box[3] && r.x1 > box[0] && r.y1 > box[1];
}

std::optional<engine::EditOp> fill_op(const PageInputContext& page_context, const std::optional<FieldFill>& fill) {
  if (!fill) return std::nullopt;
  return page_context.editor_services().fill_field(*fill);
}

bool inside(const SurfaceRect& r, const std::array<float, 2>& p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

bool wholly_inside(const SurfaceRect& inner, const SurfaceRect& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> fillable_widgets_in_tab_order(
    std::span<const FieldView> fields, std::span<const render::PageInfo> pages) {
  std::vector<std::tuple<std::int64_t, std::size_t, std::size_t>> entries;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (!takes_part(fields[f])) continue;
    for (std::size_t w = 0; w < fields[f].widgets.size(); ++w) {
      if (widget_fillable(fields[f].widgets[w], pages)) entries.emplace_back(fields[f].widgets[w].tab_number, f, w);
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::vector<std::pair<std::size_t, std::size_t>> order;
  order.reserve(entries.size());
  for (const auto& [tab, f, w] : entries) order.emplace_back(f, w);
  return order;
}

std::string field_display_value(const FieldView& field) {
  if (field.values.empty()) return {};
  const std::string& value = field.values.front();
  if (field.kind == FieldKind::Combo) {
    for (const auto& [export_value, display] : field.options) {
      if (export_value == value) return display;
    }
  }
  return value;
}

panes::FormFieldEditor begin_field_edit(const FieldView& field, std::size_t widget) {
  panes::FormFieldEditor editor;
  editor.field_name = field.full_name;
  editor.field_object = field.id;
  editor.value.text = field_display_value(field);
  editor.value.original = editor.value.text;
  editor.widget_index = widget;
  editor.multi_line = field.has(kFieldMultiline);
  editor.focus_request = true;
  editor.select_all = false;
  return editor;
}

const FieldView* find_edited_field(std::span<const FieldView> fields, const panes::FormFieldEditor& editor) {
  if (editor.field_object) {
    for (const FieldView& f : fields) {
      if (f.id && *f.id == *editor.field_object && f.full_name == editor.field_name) return &f;
    }
  }
  for (const FieldView& f : fields) {
    if (f.full_name == editor.field_name) return &f;
  }
  return nullptr;
}

std::optional<FieldFill> field_edit_fill(const panes::FormFieldEditor& editor, std::span<const FieldView> fields) {
  const FieldView* field = find_edited_field(fields, editor);
  if (field == nullptr || field->has(kFieldReadOnly)) return std::nullopt;
  if (editor.widget_index < field->widgets.size() && field->widgets[editor.widget_index].locked) return std::nullopt;
  const std::string& text = editor.value.text;
  const std::string current = field->values.empty() ? std::string() : field->values.front();
  FieldFill fill;
  fill.name = field->full_name;
  if (field->kind == FieldKind::Text) {
    if (text == current) return std::nullopt;
    fill.kind = FieldFill::Kind::Text;
    fill.text = text;
    return fill;
  }
  if (field->kind == FieldKind::Combo && field->has(kFieldComboEdit)) {
    if (text == current || text == field_display_value(*field)) return std::nullopt;
    fill.kind = FieldFill::Kind::Choice;
    if (!text.empty()) fill.choices.push_back(text);
    return fill;
  }
  return std::nullopt;
}

std::optional<FieldFill> select_radio_fill(const FieldView& field, std::size_t widget) {
  if (widget >= field.widgets.size()) return std::nullopt;
  const WidgetView& w = field.widgets[widget];
  if (!w.on_state || w.locked || w.on) return std::nullopt;
  FieldFill fill;
  fill.name = field.full_name;
  fill.kind = FieldFill::Kind::Widget;
  fill.widget = widget;
  return fill;
}

std::optional<FieldFill> toggle_widget_fill(const FieldView& field, std::size_t widget) {
  if (widget >= field.widgets.size()) return std::nullopt;
  const WidgetView& w = field.widgets[widget];
  FieldFill fill;
  fill.name = field.full_name;
  if (field.kind == FieldKind::CheckBox) {
    if (!w.on_state) {
      fill.kind = FieldFill::Kind::Check;
      fill.check = field.values.empty();
    } else if (w.on) {
      fill.kind = FieldFill::Kind::Check;
      fill.check = false;
    } else {
      fill.kind = FieldFill::Kind::Text;
      fill.text = *w.on_state;
    }
    return fill;
  }
  if (field.kind == FieldKind::Radio) {
    if (!w.on) return select_radio_fill(field, widget);
    if (field.has(kFieldNoToggleToOff)) return std::nullopt;
    fill.kind = FieldFill::Kind::Radio;
    return fill;
  }
  return std::nullopt;
}

std::optional<engine::EditOp> queue_pending_edit_op(panes::DocTab& tab, const PageInputContext& page_context) {
  if (!tab.form_field_editor) return std::nullopt;
  panes::FormFieldEditor editor = std::move(*std::exchange(tab.form_field_editor, std::nullopt));
  auto op = fill_op(page_context, field_edit_fill(editor, page_context.fields));
  if (op) {
    tab.pending_edit = *op;
    tab.last_queued_field_edit = std::move(editor);
  }
  return op;
}

std::optional<engine::EditOp> move_field_focus(panes::DocTab& tab, const PageInputContext& page_context,
                                               const FieldView& field, std::size_t widget, bool forward,
                                               std::optional<engine::EditOp> fallback) {
  std::optional<engine::EditOp> left = queue_pending_edit_op(tab, page_context);
  const auto pending = [&]() { return fallback ? std::move(fallback) : std::move(left); };
  const auto fields = page_context.fields;
  const auto order = fillable_widgets_in_tab_order(fields, page_context.pages);
  if (order.empty()) return pending();
  const std::size_t n = order.size();
  std::optional<std::size_t> target;
  for (std::size_t i = 0; i < n && !target; ++i) {
    const FieldView& f = fields[order[i].first];
    if (field.id && f.id && *f.id == *field.id && order[i].second == widget) {
      target = forward ? (i + 1) % n : (i + n - 1) % n;
    }
  }
  if (!target) {
    for (std::size_t i = 0; i < n && !target; ++i) {
      if (fields[order[i].first].full_name == field.full_name) target = forward ? i : (i + n - 1) % n;
    }
  }
  if (!target) {
    std::optional<std::size_t> index;
    for (std::size_t f = 0; f < fields.size() && !index; ++f) {
      if (fields[f].full_name == field.full_name) index = f;
    }
    if (!index || widget >= fields[*index].widgets.size()) return pending();
    const auto here = std::make_tuple(fields[*index].widgets[widget].tab_number, *index, widget);
    const auto key = [&](std::size_t i) {
      return std::make_tuple(fields[order[i].first].widgets[order[i].second].tab_number, order[i].first,
                             order[i].second);
    };
    if (forward) {
      target = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (key(i) > here) {
          target = i;
          break;
        }
      }
    } else {
      target = n - 1;
      for (std::size_t i = n; i-- > 0;) {
        if (key(i) < here) {
          target = i;
          break;
        }
      }
    }
  }
  const FieldView& next = fields[order[*target].first];
  const std::size_t next_widget = order[*target].second;
  panes::FormFieldEditor opened = begin_field_edit(next, next_widget);
  opened.select_all = true;
  tab.form_field_editor = std::move(opened);

  const WidgetView& w = next.widgets[next_widget];
  const std::uint64_t page = *w.page;
  bool shown = false;
  if (const PlacedPage* placed = visible_page(tab, page)) {
    const SurfaceRect r = map_page_rect(placed->placement, page_context.pages, page, static_cast<float>(w.rect.x0),
                                        static_cast<float>(w.rect.y0), static_cast<float>(w.rect.x1),
                                        static_cast<float>(w.rect.y1));
    shown = wholly_inside(r, tab.view_rect);
  }
  if (!shown) {
    tab.go_to_page_rect(page, static_cast<float>(w.rect.x0), static_cast<float>(w.rect.y0),
                        static_cast<float>(w.rect.x1), static_cast<float>(w.rect.y1), page_context.pages);
  }
  return pending();
}

std::optional<engine::EditOp> step_radio_selection(panes::DocTab& tab, const PageInputContext& page_context,
                                                   const FieldView& field, std::size_t widget, bool next) {
  std::vector<std::size_t> eligible;
  for (std::size_t w = 0; w < field.widgets.size(); ++w) {
    if (field.widgets[w].page && !field.widgets[w].hidden) eligible.push_back(w);
  }
  const auto here = std::find(eligible.begin(), eligible.end(), widget);
  if (here == eligible.end()) return std::nullopt;
  const std::size_t place = static_cast<std::size_t>(here - eligible.begin());
  const std::size_t n = eligible.size();
  const std::size_t chosen = eligible[next ? (place + 1) % n : (place + n - 1) % n];
  tab.form_field_editor = begin_field_edit(field, chosen);
  const std::uint64_t page = *field.widgets[chosen].page;
  if (visible_page(tab, page) == nullptr) tab.go_to_page(page);
  return fill_op(page_context, select_radio_fill(field, chosen));
}

ShownMonth date_picker_month(panes::FormFieldEditor& editor, const PageInputContext& page_context,
                             const FieldView& field) {
  const std::string& text = editor.value.text;
  const bool changed = !editor.cached_date || *editor.cached_date != text;
  std::optional<std::array<int, 3>> parsed;
  if (field.date_format) parsed = page_context.editor_services().parse_field_date(text, *field.date_format);
  ShownMonth month;
  if (editor.shown_month) {
    month = *editor.shown_month;
    if (changed && parsed) {
      month.year = (*parsed)[0];
      month.month = (*parsed)[1];
    }
  } else if (parsed) {
    month.year = (*parsed)[0];
    month.month = (*parsed)[1];
  } else {
    month.year = page_context.today[0];
    month.month = page_context.today[1];
  }
  if (changed) editor.cached_date = text;
  return month;
}

namespace detail {
namespace {

struct StepResult {
  bool close = false;
  std::optional<bool> tab_forward;
  std::optional<engine::EditOp> op;
};

// The text editor over a text field's widget.
void show_field_text_editor(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                            const FieldView& field, const SurfaceRect& rect, float scale, StepResult& result) {
  panes::FormFieldEditor& editor = *tab.form_field_editor;
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id("form-editor", tab.uid);
  options.id = id;
  options.x = rect.x0;
  options.y = rect.y0;
  options.width = std::max(rect.width(), 1.0f);
  options.height = std::max(rect.height(), 1.0f);
  options.keep_inside = paint_rect(tab.view_rect);
  toolkit::show_floating_area(options, [&] {
    toolkit::TextFieldOptions field_options;
    const std::string field_id = overlay_id("form-editor-input", tab.uid);
    field_options.id = field_id;
    field_options.width = std::max(rect.width(), 1.0f);
    const float size = std::clamp(static_cast<float>(field.text_size > 0 ? field.text_size : 12) * scale, 3.0f, 256.0f);
    field_options.text_size = size;
    if (field.has(kFieldMultiline)) {
      field_options.rows = std::max(1, static_cast<int>(rect.height() / (1.3f * size)));
    }
    field_options.password = field.password;
    field_options.max_length = field.max_length;
    field_options.background = toolkit::Color32::rgb(255, 255, 255);
    field_options.request_focus = editor.focus_request;
    field_options.select_all = editor.focus_request && editor.select_all;
    if (editor.focus_request) {
      editor.focus_request = false;
      editor.select_all = false;
    }
    const toolkit::TextFieldResponse typed = toolkit::text_field(field_options, editor.value.text);
    toolkit::FrameInput& input = context.input();
    if (!page_context.keyboard_taken || typed.has_focus) {
      if (input.pressed(toolkit::Key::Escape)) {
        input.consume({}, toolkit::Key::Escape);
        result.close = true;
      } else if (input.pressed(toolkit::Key::Tab)) {
        result.tab_forward = !input.modifiers.shift;
        input.consume({false, false, input.modifiers.shift, false, false}, toolkit::Key::Tab);
      }
    }
    if (typed.lost_focus && !result.close && !result.tab_forward) {
      if (tab.keep_field_focus) {
        editor.focus_request = true;
      } else {
        queue_pending_edit_op(tab, page_context);
      }
    }
  });
}

}  // namespace

void field_editor_step(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                       bool) {
  tab.editing_radio.reset();
  if (!tab.form_field_editor || page_context.fields.empty()) return;
  const FieldView* found = find_edited_field(page_context.fields, *tab.form_field_editor);
  if (found == nullptr) {
    tab.form_field_editor.reset();
    return;
  }
  const FieldView& field = *found;
  const std::size_t widget = tab.form_field_editor->widget_index;
  if (widget >= field.widgets.size()) return;
  const WidgetView& w = field.widgets[widget];
  const bool toggle_kind = field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio;
  const PlacedPage* placed = w.page ? visible_page(tab, *w.page) : nullptr;
  if (placed == nullptr) {
    if (toggle_kind) tab.form_field_editor.reset();
    return;
  }
  const SurfaceRect rect = map_page_rect(placed->placement, page_context.pages, *w.page, static_cast<float>(w.rect.x0),
                                         static_cast<float>(w.rect.y0), static_cast<float>(w.rect.x1),
                                         static_cast<float>(w.rect.y1));
  const float scale = page_scale(*placed, page_context.pages);
  const bool read_only = field.has(kFieldReadOnly) || w.locked;
  StepResult result;
  toolkit::FrameInput& input = context.input();
  const toolkit::PointerState pointer = toolkit::pointer_state();
  const bool pressed_outside = pointer.pressed[0] && pointer.position && !inside(rect, *pointer.position);

  if (!read_only && field.kind == FieldKind::Text) {
    show_field_text_editor(context, tab, page_context, field, rect, scale, result);
    if (tab.form_field_editor && field.date_format) {
      panes::FormFieldEditor& editor = *tab.form_field_editor;
      ShownMonth month = date_picker_month(editor, page_context, field);
      toolkit::FloatingAreaOptions options;
      const std::string id = overlay_id("date-picker", tab.uid);
      options.id = id;
      options.x = rect.x0;
      options.y = rect.y1 + 2;
      options.frame = popup_frame(page_context.palette, 8, 6);
      std::optional<std::string> picked;
      const toolkit::PaintRect area = toolkit::show_floating_area(
          options, [&] { picked = page_context.editor_services().show_calendar(field, month); });
      month.area = {area.x0, area.y0, area.x1, area.y1};
      editor.shown_month = month;
      if (picked) {
        editor.value.text = *picked;
        if (auto op = queue_pending_edit_op(tab, page_context)) result.op = std::move(op);
      }
    }
  } else if (!read_only && field.kind == FieldKind::Combo) {
    ComboReport report = page_context.editor_services().show_combo(field, tab.form_field_editor->value.text,
                                                                   field.has(kFieldComboEdit));
    if (report.picked && *report.picked < field.options.size()) {
      FieldFill fill;
      fill.name = field.full_name;
      fill.kind = FieldFill::Kind::Choice;
      fill.choices.push_back(field.options[*report.picked].first);
      result.op = fill_op(page_context, fill);
      result.close = true;
    } else if (!page_context.keyboard_taken && input.pressed(toolkit::Key::Escape)) {
      result.close = true;
    } else if (!page_context.keyboard_taken && input.pressed(toolkit::Key::Tab)) {
      result.tab_forward = !input.modifiers.shift;
    } else if (pressed_outside && !report.pointer_over_list) {
      queue_pending_edit_op(tab, page_context);
    }
  } else if (!read_only && field.kind == FieldKind::List) {
    ListReport report = page_context.editor_services().list_field_keys(field, widget);
    result.op = std::move(report.op);
    result.close = report.close;
    result.tab_forward = report.tab_forward;
  } else if (!read_only && (field.kind == FieldKind::PushButton || field.kind == FieldKind::Signature)) {
    result.close = true;
  } else {
    // The toggle area over check boxes, radio buttons and read-only fields.
    tab.editing_radio = field.kind == FieldKind::Radio;
    bool focused = false;
    bool focus_requested = false;
    toolkit::show_area(overlay_id("form-toggle", tab.uid), paint_rect(rect), [&] {
      const std::string id = "form-field-" + std::to_string(tab.uid) + "-" + field.full_name + "-" +
                             std::to_string(widget);
      const toolkit::SurfaceResponse surface = toolkit::sense_surface(id, paint_rect(rect));
      tab.field_focus_id = surface.id;
      if (tab.form_field_editor->focus_request) {
        toolkit::request_keyboard_focus(surface.id);
        tab.form_field_editor->focus_request = false;
        focus_requested = true;
      }
      focused = toolkit::has_keyboard_focus(surface.id) || focus_requested;
    });
    const bool keys = !page_context.keyboard_taken;
    if ((keys && input.pressed(toolkit::Key::Escape)) || pressed_outside) {
      result.close = true;
    } else if (keys && input.pressed(toolkit::Key::Tab)) {
      result.tab_forward = !input.modifiers.shift;
      input.consume({false, false, input.modifiers.shift, false, false}, toolkit::Key::Tab);
    } else if (read_only) {
      if (!focused) result.close = true;
    } else if (!tab.click_toggle_request) {
      if (keys && focused && input.consume({}, toolkit::Key::Space)) {
        result.op = fill_op(page_context, toggle_widget_fill(field, widget));
      } else if (keys && focused && field.kind == FieldKind::Radio) {
        std::optional<bool> next;
        if (input.consume({}, toolkit::Key::ArrowRight) || input.consume({}, toolkit::Key::ArrowDown)) next = true;
        else if (input.consume({}, toolkit::Key::ArrowLeft) || input.consume({}, toolkit::Key::ArrowUp)) next = false;
        if (next) result.op = step_radio_selection(tab, page_context, field, widget, *next);
      }
    } else if (!tab.pending_edit) {
      tab.click_toggle_request = false;
      if (auto op = fill_op(page_context, toggle_widget_fill(field, widget))) {
        tab.pending_edit = std::move(*op);
        tab.last_click_toggle = ClickToggle{field.full_name, field.id, widget, false};
      }
    }
  }

  if (result.close) tab.form_field_editor.reset();
  if (result.tab_forward) {
    // The field may have gone with the editor; work from a copy.
    const FieldView left = field;
    result.op = move_field_focus(tab, page_context, left, widget, *result.tab_forward, std::move(result.op));
  }
  if (result.op) tab.pending_edit = std::move(*result.op);
}

}  // namespace detail
}  // namespace pdfdrell::ui::canvas
