#include "engine/ui/canvas/formula_hint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/panes/doc_tab.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr std::string_view kSeparator = " \xC2\xB7 ";  // " · "
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…"
constexpr std::size_t kMaxCharacters = 160;
constexpr float kSideRoom = 220;
constexpr float kTextSize = 12;
constexpr float kBoxHeight = 30;
constexpr float kBoxCentreBelowTop = 26;
constexpr float kBoxExtraWidth = 46;
constexpr float kBoxRadius = 15;
constexpr float kIconCentreX = 18;
constexpr float kIconSize = 13;
constexpr float kTextLeft = 32;
constexpr toolkit::Color32 kIconColour = toolkit::Color32::rgb(0x1B, 0x63, 0xE0);

void add_once(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// Byte offsets where each UTF-8 scalar starts, a stray continuation byte
// counting as one of its own.
std::vector<std::size_t> scalar_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 || starts.empty() || i - starts.back() >= 4) starts.push_back(i);
  }
  return starts;
}

}  // namespace

bool reference_matches(const FieldReference& wanted, const FieldReference& other) {
  if (wanted.name != other.name) return false;
  return !wanted.widget_counts ||
         (wanted.widget_object == other.widget_object && wanted.widget_generation == other.widget_generation);
}

std::string join_names_for_message(std::span<const std::string> names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  const std::span<const std::string> shown = names.first(std::min<std::size_t>(names.size(), 6));
  std::string joined;
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += shown[i];
  }
  return i18n::fill_placeholders(i18n::tr("{names} and {last}"), {{"names", joined}, {"last", shown.back()}});
}

std::optional<FieldReference> formula_hint_field(const panes::DocTab& tab) {
  if (tab.selected_field_for_hint) return tab.selected_field_for_hint;
  if (tab.hovered_field_for_hint) return tab.hovered_field_for_hint;
  if (tab.form_field_editor) return FieldReference{tab.form_field_editor->field_name};
  return std::nullopt;
}

std::string formula_hint_text(const FormulaModel& model, const FieldReference& field) {
  std::vector<std::string> reads, read_by, missing;
  bool run_time_names = false;
  for (const FormulaModel::Link& link : model.links) {
    if (reference_matches(field, link.reader)) add_once(reads, link.reads);
    if (link.reads == field.name) add_once(read_by, link.reader.name);
  }
  for (const FormulaModel::FieldEntry& entry : model.fields) {
    if (!reference_matches(field, entry.field)) continue;
    for (const FormulaModel::Unresolved& item : entry.unresolved) {
      if (item.kind == FormulaModel::Unresolved::Kind::MissingName) add_once(missing, item.name);
      if (item.kind == FormulaModel::Unresolved::Kind::BuiltAtRunTime) run_time_names = true;
    }
  }
  // A missing name is still a name the formula reads.
  reads.insert(reads.end(), missing.begin(), missing.end());

  const auto with_field = [&](std::string_view text) {
    return i18n::fill_placeholders(i18n::tr(text), {{"field", field.name}});
  };
  const auto with_fields = [](const std::string& text, const std::vector<std::string>& names) {
    return i18n::fill_placeholders(text, {{"fields", join_names_for_message(names)}});
  };
  std::vector<std::string> lines;
  if (!reads.empty()) {
    lines.push_back(i18n::fill_placeholders(i18n::tr("{field} reads {fields}"),
                                            {{"field", field.name}, {"fields", join_names_for_message(reads)}}));
  } else if (run_time_names) {
    lines.push_back(with_field("{field} reads fields named as it runs"));
  } else {
    lines.push_back(with_field("{field} reads no other field"));
  }
  if (!missing.empty()) {
    lines.push_back(with_fields(i18n::tr_plural(missing.size(), "{fields} is missing", "{fields} are missing"), missing));
  }
  if (run_time_names && !reads.empty()) lines.push_back(i18n::tr_owned("Some names are built as it runs"));
  if (!read_by.empty()) {
    lines.push_back(with_fields(i18n::tr_plural(read_by.size(), "{fields} reads it", "{fields} read it"), read_by));
  } else {
    lines.push_back(i18n::tr_owned("No field reads it"));
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += kSeparator;
    out += lines[i];
  }
  return out;
}

std::optional<std::string> fit_formula_hint(std::string_view text, float available,
                                            const std::function<float(std::string_view)>& width) {
  if (!(available > 0) || std::isinf(available)) return std::nullopt;
  const std::vector<std::size_t> starts = scalar_starts(text);
  const bool cut = starts.size() > kMaxCharacters;
  std::size_t kept = cut ? kMaxCharacters : starts.size();
  const auto prefix = [&](std::size_t n) {
    return text.substr(0, n < starts.size() ? starts[n] : text.size());
  };
  if (!cut && width(text) <= available) return std::string(text);
  while (kept > 0) {
    --kept;
    std::string candidate(prefix(kept));
    candidate += kEllipsis;
    if (width(candidate) <= available) return candidate;
  }
  return std::nullopt;
}

std::optional<FormulaHintShape> formula_hint_shape(const panes::DocTab& tab, bool wanted,
                                                   std::uint64_t document_revision,
                                                   toolkit::PaintRect viewport) {
  if (!wanted || tab.formula_hint_dismissed != 0) return std::nullopt;
  // A model built for another revision of the document may name fields that are gone.
  if (!tab.formula_model || tab.formula_model_revision != document_revision) return std::nullopt;
  const std::optional<FieldReference> field = formula_hint_field(tab);
  if (!field) return std::nullopt;
  const std::string text = formula_hint_text(*tab.formula_model, *field);
  const auto measure = [](std::string_view t) { return toolkit::Painter::text_size(t, kTextSize).first; };
  std::optional<std::string> fitted =
      fit_formula_hint(text, std::max(viewport.width() - kSideRoom, 0.0f), measure);
  if (!fitted) return std::nullopt;
  const auto [w, h] = toolkit::Painter::text_size(*fitted, kTextSize);
  FormulaHintShape shape;
  const float centre_x = (viewport.x0 + viewport.x1) / 2;
  const float centre_y = viewport.y0 + kBoxCentreBelowTop;
  const float box_width = w + kBoxExtraWidth;
  shape.box = {centre_x - box_width / 2, centre_y - kBoxHeight / 2, centre_x + box_width / 2,
               centre_y + kBoxHeight / 2};
  shape.icon_centre = {shape.box.x0 + kIconCentreX, centre_y};
  shape.text_x = shape.box.x0 + kTextLeft;
  shape.text_y = centre_y - h / 2;
  shape.text = std::move(*fitted);
  return shape;
}

void draw_formula_hint(const panes::DocTab& tab, bool wanted, std::uint64_t document_revision,
                       toolkit::PaintRect viewport, const FormulaHintColours& colours) {
  const std::optional<FormulaHintShape> shape = formula_hint_shape(tab, wanted, document_revision, viewport);
  if (!shape) return;
  toolkit::Painter painter;
  painter.fill_rounded_rect(shape->box, kBoxRadius, colours.popup);
  painter.stroke_rounded_rect(shape->box, kBoxRadius, 1, colours.border);
  // The "move-right" arrow: a shaft and a head, 13 points across.
  const float cx = shape->icon_centre[0], cy = shape->icon_centre[1];
  const float half = kIconSize / 2;
  painter.fill_rect({cx - half, cy - 1, cx + half - 4, cy + 1}, kIconColour);
  painter.fill_triangle({cx + half - 6, cy - 5}, {cx + half, cy}, {cx + half - 6, cy + 5}, kIconColour);
  painter.text(shape->text_x, shape->text_y, shape->text, kTextSize, colours.text);
}

}  // namespace pdfdrell::ui::canvas
