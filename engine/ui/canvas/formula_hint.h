// The formula hint: one line at the top of the page view that tells which
// fields a field's formula reads, which names it reads that the form lacks,
// and which fields read it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ui/canvas/formula_model.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// Names for a message: one as it is, two to six as "{names} and {last}",
// more than six cut to the first six.
std::string join_names_for_message(std::span<const std::string> names);

// The field the hint explains: the one chosen in the calculation-order view,
// else the one under the pointer, else the one being typed into.
std::optional<FieldReference> formula_hint_field(const panes::DocTab& tab);

// The hint's lines joined with " · ".
std::string formula_hint_text(const FormulaModel& model, const FieldReference& field);

// The text cut to fit `available` points as `width` measures it: at most
// 160 characters, shortened from the end with "…" when cut or too wide;
// nothing when not even "…" fits or the width is 0 or infinite.
std::optional<std::string> fit_formula_hint(std::string_view text, float available,
                                            const std::function<float(std::string_view)>& width);

struct FormulaHintColours {
  toolkit::Color32 popup = toolkit::Color32::rgb(255, 255, 255);
  toolkit::Color32 border = toolkit::Color32::rgb(218, 218, 222);
  toolkit::Color32 text = toolkit::Color32::rgb(30, 30, 34);
};

// What the hint draws this frame, in screen points; nothing when it is off.
struct FormulaHintShape {
  toolkit::PaintRect box;
  std::array<float, 2> icon_centre{0, 0};
  float text_x = 0, text_y = 0;
  std::string text;
};
std::optional<FormulaHintShape> formula_hint_shape(const panes::DocTab& tab, bool wanted,
                                                   std::uint64_t document_revision,
                                                   toolkit::PaintRect viewport);

// Draws the hint over the pages; the canvas presenter calls it after them.
void draw_formula_hint(const panes::DocTab& tab, bool wanted, std::uint64_t document_revision,
                       toolkit::PaintRect viewport, const FormulaHintColours& colours);

}  // namespace pdfdrell::ui::canvas
