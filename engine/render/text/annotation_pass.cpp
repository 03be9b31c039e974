#include "engine/render/text/annotation_pass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pdfdrell::render {
namespace {

constexpr std::int64_t kInvisible = 1, kHidden = 2, kNoRotate = 16, kNoView = 32;

bool is_standard_type(const std::string& s) {
  static constexpr std::string_view kTypes[] = {
      "Text",      "Link",    "FreeText",       "Line",  "Square", "Circle",      "Polygon",
      "PolyLine",  "Highlight", "Underline",    "Squiggly", "StrikeOut", "Stamp", "Caret",
      "Ink",       "Popup",   "FileAttachment", "Sound", "Movie",  "Widget",      "Screen",
      "PrinterMark", "TrapNet", "Watermark",    "3D",    "Redact", "Projection",  "RichMedia"};
  return std::find(std::begin(kTypes), std::end(kTypes), s) != std::end(kTypes);
}

bool is(const AnnotationFacts& a, std::string_view type) { return a.subtype && *a.subtype == type; }

std::optional<PlannedAnnotation> plan_one(const AnnotationFacts& a, std::size_t index,
                                          const AnnotationSettings& settings) {
  if ((a.flags & kHidden) != 0 || (a.flags & kNoView) != 0) return std::nullopt;
  if (is(a, "Popup")) return std::nullopt;
  if ((a.flags & kInvisible) != 0 && (!a.subtype || !is_standard_type(*a.subtype))) return std::nullopt;
  // A reply shows only as part of its group.
  if (!is(a, "Widget") && !is(a, "Link") && a.has_in_reply_to && a.reply_type != "Group") return std::nullopt;
  if (settings.forms_and_links_only && !is(a, "Widget") && !is(a, "Link")) return std::nullopt;
  PlannedAnnotation plan{index, std::nullopt};
  if (a.normal_is_stream) {
    plan.appearance = AppearanceChoice{};
  } else if (a.appearance_state && std::find(a.normal_states.begin(), a.normal_states.end(),
                                             *a.appearance_state) != a.normal_states.end()) {
    plan.appearance = AppearanceChoice{a.appearance_state};
  } else if (!is(a, "Highlight")) {
    return std::nullopt;  // nothing to read
  }
  return plan;
}

}  // namespace

std::vector<PlannedAnnotation> plan_annotation_pass(const std::vector<AnnotationFacts>& annotations,
                                                    const AnnotationSettings& settings) {
  std::vector<PlannedAnnotation> out;
  if (!settings.annotations) return out;
  for (const bool widgets : {false, true}) {
    for (std::size_t i = 0; i < annotations.size(); ++i) {
      if (is(annotations[i], "Widget") != widgets) continue;
      if (auto plan = plan_one(annotations[i], i, settings)) out.push_back(std::move(*plan));
    }
  }
  return out;
}

std::optional<TextMatrix> appearance_placement(const AnnotationFacts& a, const std::array<double, 4>& bbox,
                                               const std::optional<TextMatrix>& matrix,
                                               std::uint16_t page_rotation) {
  if (!a.rect) return std::nullopt;
  const TextMatrix m = matrix.value_or(TextMatrix{});
  double tx0 = INFINITY, ty0 = INFINITY, tx1 = -INFINITY, ty1 = -INFINITY;
  for (const PointD c : {PointD{bbox[0], bbox[1]}, PointD{bbox[2], bbox[1]}, PointD{bbox[2], bbox[3]},
                         PointD{bbox[0], bbox[3]}}) {
    const PointD p = apply(m, c);
    tx0 = std::min(tx0, p.x), ty0 = std::min(ty0, p.y);
    tx1 = std::max(tx1, p.x), ty1 = std::max(ty1, p.y);
  }
  const auto& r = *a.rect;
  const double rx0 = std::min(r[0], r[2]), ry0 = std::min(r[1], r[3]);
  const double rx1 = std::max(r[0], r[2]), ry1 = std::max(r[1], r[3]);
  const double tw = tx1 - tx0, th = ty1 - ty0;
  if (!(tw > 0) || !(th > 0)) return std::nullopt;
  const double sx = (rx1 - rx0) / tw, sy = (ry1 - ry0) / th;
  TextMatrix placement{sx, 0, 0, sy, rx0 - tx0 * sx, ry0 - ty0 * sy};
  if ((a.flags & kNoRotate) != 0 && !is(a, "Link") && !is(a, "Widget") &&
      (page_rotation == 90 || page_rotation == 180 || page_rotation == 270)) {
    // Turned back by the page's rotation about the top-left of Rect, so that
    // it stands upright on the displayed page.
    const double angle = page_rotation * std::numbers::pi / 180;
    const double c = std::round(std::cos(angle)), s = std::round(std::sin(angle));
    const TextMatrix to_origin{1, 0, 0, 1, -rx0, -ry1};
    const TextMatrix turn{c, s, -s, c, 0, 0};
    const TextMatrix back{1, 0, 0, 1, rx0, ry1};
    placement = placement * to_origin * turn * back;
  }
  for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f, placement.a, placement.b, placement.c, placement.d,
                         placement.e, placement.f})
    if (!std::isfinite(v)) return std::nullopt;
  return placement;
}

std::optional<HighlightFill> highlight_fill(const std::optional<std::vector<float>>& quad_points,
                                            const std::optional<std::vector<float>>& colour,
                                            std::optional<double> opacity) {
  if (!quad_points || quad_points->empty() || quad_points->size() % 8 != 0) return std::nullopt;
  if (!colour || (colour->size() != 1 && colour->size() != 3 && colour->size() != 4)) return std::nullopt;
  HighlightFill fill;
  const auto& q = *quad_points;
  for (std::size_t i = 0; i < q.size(); i += 8)
    fill.quads.push_back({PointD{q[i], q[i + 1]}, PointD{q[i + 2], q[i + 3]}, PointD{q[i + 6], q[i + 7]},
                          PointD{q[i + 4], q[i + 5]}});
  fill.colour = *colour;
  const double o = opacity && !std::isnan(*opacity) ? *opacity : 1.0;
  fill.opacity = static_cast<float>(std::clamp(o, 0.0, 1.0));
  return fill;
}

}  // namespace pdfdrell::render
