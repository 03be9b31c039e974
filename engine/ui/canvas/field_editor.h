// Form filling in place: the editor of one widget of one field over its
// place on the page, the Tab order between fillable widgets, the arrow keys
// of a radio group and the date picker under a date field. The editor never
// changes the document: its result is one "Fill in {name}" edit left in the
// tab's pending slot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/engine/edit_op.h"
#include "engine/ui/canvas/page_input.h"

namespace pdfdrell::ui::panes {
struct FormFieldEditor;
}

namespace pdfdrell::ui::canvas {

// (field index, widget index) of every widget that takes part in the Tab
// order, by tab number, then field order, then widget order.
std::vector<std::pair<std::size_t, std::size_t>> fillable_widgets_in_tab_order(
    std::span<const FieldView> fields, std::span<const render::PageInfo> pages);

// The editor of a widget: the field's name and object, its value as text (a
// combo's display text), the widget, focus requested, select-all clear.
panes::FormFieldEditor begin_field_edit(const FieldView& field, std::size_t widget);

// The field's first value as text; for a combo the display text of the
// option it is the export value of.
std::string field_display_value(const FieldView& field);

// The field an editor works on: by object and name when the editor knows
// the object, else (or when none matches) the first by name.
const FieldView* find_edited_field(std::span<const FieldView> fields, const panes::FormFieldEditor& editor);

// The value a finished text or editable-combo edit writes; none when it
// writes nothing (unchanged text, a read-only field or locked widget,
// another kind).
std::optional<FieldFill> field_edit_fill(const panes::FormFieldEditor& editor, std::span<const FieldView> fields);

// Space on a check box or radio widget, and a click that toggles it.
std::optional<FieldFill> toggle_widget_fill(const FieldView& field, std::size_t widget);
// Selecting a radio button: none when it has no on-state, is locked or is on.
std::optional<FieldFill> select_radio_fill(const FieldView& field, std::size_t widget);

// Takes the tab's field editor (it closes), makes its operation and, when
// there is one, makes it the pending edit and keeps the edit as the last
// queued one. The operation.
std::optional<engine::EditOp> queue_pending_edit_op(panes::DocTab& tab, const PageInputContext& page_context);

// Tab and Shift+Tab: leaves the edited widget (queueing its edit), opens the
// next or previous fillable widget and scrolls it into view. The operation
// to make pending: `fallback` when there is one, else the left edit's.
std::optional<engine::EditOp> move_field_focus(panes::DocTab& tab, const PageInputContext& page_context,
                                               const FieldView& field, std::size_t widget, bool forward,
                                               std::optional<engine::EditOp> fallback);

// An arrow key in a radio group: opens the next or previous button (wrapping)
// and gives the operation that selects it.
std::optional<engine::EditOp> step_radio_selection(panes::DocTab& tab, const PageInputContext& page_context,
                                                   const FieldView& field, std::size_t widget, bool next);

// The month the date picker shows: a month it shows already stays unless
// the text changed and parses; the first time, the parsed month, else
// today's. Updates the cached text.
ShownMonth date_picker_month(panes::FormFieldEditor& editor, const PageInputContext& page_context,
                             const FieldView& field);

}  // namespace pdfdrell::ui::canvas
