#include "engine/ui/canvas/annotation_kinds.h"

namespace pdfdrell::ui::canvas {

bool is_text_markup_annotation(const render::CommentRecord& record) {
  const std::string& s = record.subtype;
  if (s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly") return true;
  return s == "Caret" && record.intent && *record.intent == "Replace";
}

bool is_boxed_annotation(const render::CommentRecord& record) {
  const std::string& s = record.subtype;
  if (s != "Ink" && s != "Stamp" && s != "Square" && s != "Circle" && s != "FreeText") return false;
  // A callout is a box only with its text box.
  if (record.intent && *record.intent == "FreeTextCallout") return record.text_box.has_value();
  return true;
}

}  // namespace pdfdrell::ui::canvas
